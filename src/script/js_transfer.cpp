/*
 * Carries strings, maps and arrays over the engine's value stack, inside a protected call that
 * ends the routine early on a throw. The return value counts the results left on top: 0 where a
 * target or map was filled, 1 where a value was produced. The map routines convert between UTF-8
 * and CESU-8, while the string and array pushes copy bytes unchanged.
 */
#include "script/js_transfer.h"

#include "common/base/encoding.h"

namespace js {

duk_ret_t pushMapAsObject(duk_context* ctx, void* udata)
{
    MapTransfer* transfer = static_cast<MapTransfer*>(udata);
    duk_push_object(ctx);
    for (const auto& [key, value] : *transfer->map) {
        // The buffer lives in the caller's record because an engine error skips destructors in
        // this frame. The engine copies the bytes at each push, so the key can then reuse it.
        qorhtml::utf8ToCesu8(transfer->scratch, value);
        duk_push_lstring(ctx, transfer->scratch.data(), transfer->scratch.size());
        qorhtml::utf8ToCesu8(transfer->scratch, key);
        duk_put_prop_lstring(ctx, -2, transfer->scratch.data(), transfer->scratch.size());
    }
    duk_put_prop_string(ctx, -2, transfer->name);
    return 0;
}

duk_ret_t objectToMap(duk_context* ctx, void* udata)
{
    auto* map = static_cast<std::map<std::string, std::string>*>(udata);
    duk_enum(ctx, -1, 0);
    while (duk_next(ctx, -1, 1)) {
        duk_size_t keyLength = 0, valueLength = 0;
        // Converts in place, which may run script code that throws; both pointers hold only while
        // the pair stays on the stack.
        const char* keyText = duk_to_lstring(ctx, -2, &keyLength);
        const char* valueText = duk_to_lstring(ctx, -1, &valueLength);
        // One statement, so no host object outlives it into an engine call that may unwind.
        qorhtml::cesu8ToUtf8((*map)[qorhtml::cesu8ToUtf8(std::string(keyText, keyLength))],
                             std::string(valueText, valueLength));
        duk_pop_2(ctx);
    }
    duk_pop(ctx);
    return 0;
}

duk_ret_t pushString(duk_context* ctx, void* udata)
{
    const std::string* text = static_cast<const std::string*>(udata);
    duk_push_lstring(ctx, text->data(), text->size());
    return 1;
}

duk_ret_t pushBytes(duk_context* ctx, void* udata)
{
    const auto* bytes = static_cast<const std::vector<unsigned char>*>(udata);
    // data() of an empty vector may be null.
    if (bytes->empty())
        duk_push_string(ctx, "");
    else
        duk_push_lstring(ctx, reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return 1;
}

duk_ret_t pushStringArray(duk_context* ctx, void* udata)
{
    const auto* texts = static_cast<const std::vector<std::string>*>(udata);
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (const std::string& text : *texts) {
        duk_push_lstring(ctx, text.data(), text.size());
        duk_put_prop_index(ctx, -2, index++);
    }
    return 1;
}

duk_ret_t setStringProperty(duk_context* ctx, void* udata)
{
    const PropertyTransfer* transfer = static_cast<const PropertyTransfer*>(udata);
    duk_push_lstring(ctx, transfer->value->data(), transfer->value->size());
    duk_put_prop_string(ctx, -2, transfer->name);
    return 0;
}

duk_ret_t jsonDecodeTop(duk_context* ctx, void* udata)
{
    // Text that is not JSON throws, which also ends merchantMember, a direct caller.
    duk_json_decode(ctx, -1);
    return 1;
}

} // namespace js
