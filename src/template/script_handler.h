#pragma once

#include <map>
#include <string>

namespace qorhtml {

struct ExtContext;

// A processing-instruction handler. Receives its registered datum (or the caller's datum when the
// entry says so), the trimmed argument text, the caller's values (which it may change), an empty
// out and err, the exit text shared by one substitution, and the caller's hook table (may be null).
// True replaces the instruction by out; false ends the substitution.
typedef bool (*ScriptHandler)(void* data, const std::string& args, std::map<std::string, std::string>& values,
                              std::string& out, std::string& err, std::string& exitText,
                              const ExtContext* ctx);

// One registration.
struct ScriptHandlerEntry {
    ScriptHandler handler = nullptr;
    void* data = nullptr;
    bool useCallerData = false; // set only for the built-in "text" and "textvar"
};

// Registers (non-null handler) or removes (null handler) the handler of a name; a null or empty name
// is ignored. Waits until no substitution runs. A replaced entry keeps its use-caller-data flag.
// Called from inside a handler it does nothing, since it would wait for its own substitution.
void register_script_handler(const char* name, ScriptHandler handler, void* data);

// Registers the built-in template keywords when the registry is empty.
void register_builtin_handlers();

} // namespace qorhtml
