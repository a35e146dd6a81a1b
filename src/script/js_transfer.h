#pragma once

#include "duktape.h"

#include <map>
#include <string>
#include <vector>

// Copies between host containers and the engine. Each routine is run through duk_safe_call with
// the pointer as its user data, so an engine failure (out of memory, a value that cannot be
// enumerated) becomes a return code rather than an error unwinding through host code.
namespace js {

// User data of pushMapAsObject.
struct MapTransfer {
    const char* name;                              // property of the target to set
    const std::map<std::string, std::string>* map; // entries to copy, in map order
    std::string scratch;                           // reused for the CESU-8 conversions
};

// Stack in: target object. Creates an object with one string property per map entry (keys and
// values in CESU-8) and stores it in the target under the name.
duk_ret_t pushMapAsObject(duk_context* ctx, void* udata);

// Stack in: a value; udata: std::map<std::string, std::string>*. Enumerates the value (own and
// inherited enumerable properties), converts every key and value to UTF-8 text and inserts or
// overwrites the entries. The caller clears the map first.
duk_ret_t objectToMap(duk_context* ctx, void* udata);

// udata: const std::string*. Pushes its bytes as a string.
duk_ret_t pushString(duk_context* ctx, void* udata);

// udata: const std::vector<unsigned char>*. Pushes its bytes as a string ("" when empty).
duk_ret_t pushBytes(duk_context* ctx, void* udata);

// udata: const std::vector<std::string>*. Pushes an array of the strings in order.
duk_ret_t pushStringArray(duk_context* ctx, void* udata);

// User data of setStringProperty.
struct PropertyTransfer {
    const char* name;
    const std::string* value;
};

// Stack in: an object. Sets its property name to the string.
duk_ret_t setStringProperty(duk_context* ctx, void* udata);

// Stack in: a string. Replaces it by the value its JSON text decodes to.
duk_ret_t jsonDecodeTop(duk_context* ctx, void* udata);

} // namespace js
