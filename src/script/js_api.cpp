/*
 * Gives scripts their notify, log, lang and printer functions, and holds the helpers that the file
 * and module natives share. A native reads its arguments from the engine's stack, finds host state
 * such as the application id or the hook table in the stash, and passes plain C++ values to a sink
 * or hook. Since an engine error skips destructors, C++ objects live in inner blocks, hook texts
 * enter the engine through protected calls, and a failed transfer is rethrown after the block has
 * closed.
 */
#include "script/js_api.h"

#include "common/base/encoding.h"
#include "script/js_runtime.h"
#include "script/js_transfer.h"
#include "template/ext_context.h"

#include <cstdint>
#include <cstdio>

namespace js {

namespace {

// Expects the receiving object on top of the stack. Pushing the function moves that object to -2,
// and storing the property pops the function, so calls can follow one another.
void putFunction(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t nargs)
{
    duk_push_c_function(ctx, fn, nargs);
    duk_put_prop_string(ctx, -2, name);
}

// The lang and printer natives use the result without a null test, so a run that installs them
// must have "extcontext" in its stash first.
const qorhtml::ExtContext* extOf(duk_context* ctx)
{
    return static_cast<const qorhtml::ExtContext*>(stashGet(ctx, "extcontext"));
}

// Argument index as UTF-8 text.
std::string argUtf8(duk_context* ctx, duk_idx_t index)
{
    return qorhtml::cesu8ToUtf8(argText(ctx, index));
}

// Pushes a hook's UTF-8 answer in the engine's encoding; false with the error on top.
bool pushHookText(duk_context* ctx, const std::string& utf8)
{
    std::string text = qorhtml::utf8ToCesu8(utf8);
    return safeTransfer(ctx, pushString, &text, 0);
}

// ---- notifications and log records ----

duk_ret_t notifyNative(duk_context* ctx)
{
    if (duk_is_null_or_undefined(ctx, 0) || duk_is_null_or_undefined(ctx, 1) ||
        duk_is_null_or_undefined(ctx, 2)) {
        duk_push_int(ctx, -12);
        return 1;
    }
    // Both the JSON encoding and the conversion of the flags can run script code and throw, so
    // they come before the block that creates strings. The encoding works on a copy, which leaves
    // argument 2 as passed. A missing flags argument is undefined and converts to 0.
    duk_dup(ctx, 2);
    duk_json_encode(ctx, -1);
    unsigned flags = duk_to_uint32(ctx, 3);
    int result = -12;
    {
        const std::string* appId = static_cast<const std::string*>(stashGet(ctx, "appId"));
        std::string to = argText(ctx, 0), notification = argText(ctx, 1);
        std::string parameter = qorhtml::cesu8ToUtf8(argText(ctx, -1));
        bool present = false;
        int answer = callNotifySink(to.c_str(), notification.c_str(), parameter.c_str(), flags,
                                    appId ? appId->c_str() : "", present);
        // Unless a sink reports itself present, the script gets the -12 set above, the same answer
        // as for a missing argument.
        if (present)
            result = answer;
    }
    duk_push_int(ctx, result);
    return 1;
}

duk_ret_t notifyAndWaitNative(duk_context* ctx)
{
    // No wait-for-reply sink exists in this system.
    duk_push_object(ctx);
    duk_push_int(ctx, -12);
    duk_put_prop_string(ctx, -2, "result");
    return 1;
}

// The text one log argument contributes.
void pushLogText(duk_context* ctx, duk_idx_t index)
{
    // JSON would turn new Error("x") into "{}", because message is not enumerable, so errors are
    // picked out first and give their message instead.
    if (duk_get_error_code(ctx, index) != DUK_ERR_NONE) {
        if (duk_has_prop_string(ctx, index, "message")) {
            duk_get_prop_string(ctx, index, "message");
            duk_safe_to_string(ctx, -1);
        } else {
            duk_push_undefined(ctx); // contributes nothing
        }
        return;
    }
    duk_dup(ctx, index);
    if (duk_is_object(ctx, -1))
        duk_json_encode(ctx, -1);
    duk_safe_to_string(ctx, -1);
}

// Records a log entry of level (argument first) with the texts of arguments first+1 .. last.
duk_ret_t logRecord(duk_context* ctx, int level, duk_idx_t first, duk_idx_t last)
{
    if (!hasLogAtSink())
        return 0;
    // The cast makes a negative level a large number, so one comparison rejects both ends: -1
    // becomes 4294967295 and fails like 8, while 0 to 7 pass.
    if (unsigned(level) > 7)
        return 0;
    // The texts pile up above the arguments from base on, one slot each, and are copied into C++
    // strings after the loop, because encoding an object can throw. The first null or undefined
    // argument ends the list: logAt(6, "a", null, "b") records just "a".
    duk_idx_t base = duk_get_top(ctx);
    duk_idx_t count = 0;
    for (duk_idx_t i = first; i <= last; ++i) {
        if (duk_is_null_or_undefined(ctx, i))
            break;
        pushLogText(ctx, i);
        ++count;
    }
    {
        std::vector<std::string> texts;
        for (duk_idx_t i = 0; i < count; ++i) {
            // An error without a message left undefined in its slot. It is skipped here rather
            // than when pushing, so that base + i still matches the slots.
            if (!duk_is_undefined(ctx, base + i))
                texts.push_back(qorhtml::cesu8ToUtf8(argText(ctx, base + i)));
        }
        callLogAtSink(static_cast<const std::string*>(stashGet(ctx, "appId")), level, &texts);
    }
    return 0;
}

duk_ret_t logAt(duk_context* ctx)
{
    return logRecord(ctx, duk_get_int(ctx, 0), 1, 3);
}

duk_ret_t logDebug(duk_context* ctx)
{
    return logRecord(ctx, 7, 0, 1);
}

duk_ret_t logInfo(duk_context* ctx)
{
    return logRecord(ctx, 6, 0, 1);
}

duk_ret_t logError(duk_context* ctx)
{
    return logRecord(ctx, 3, 0, 2);
}

// ---- texts ----

duk_ret_t langSetLanguage(duk_context* ctx)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    int result;
    {
        std::string code = argUtf8(ctx, 0);
        result = ext->setLanguage(ext->user, code);
    }
    duk_push_int(ctx, result);
    return 1;
}

duk_ret_t langGetLanguage(duk_context* ctx)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    bool pushed;
    {
        // The hook's string is a temporary that is gone at the end of this statement, so a failure
        // is noted here and thrown after the block.
        pushed = pushHookText(ctx, ext->getLanguage(ext->user));
    }
    if (!pushed)
        duk_throw(ctx);
    return 1;
}

duk_ret_t langGetText(duk_context* ctx)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    bool pushed;
    {
        std::string key = argUtf8(ctx, 0), fallback = argUtf8(ctx, 1);
        pushed = pushHookText(ctx, ext->getText(ext->user, key, fallback));
    }
    if (!pushed)
        duk_throw(ctx);
    return 1;
}

// ---- printing ----

// The properties object at index as a map (empty when it cannot be enumerated).
void readProperties(duk_context* ctx, duk_idx_t index, std::map<std::string, std::string>& props)
{
    // The protected call consumes its argument, hence the copy, and leaves one value on success or
    // failure, which the pop below removes. A getter that throws halfway can leave a part-filled
    // map, so failure clears it.
    duk_dup(ctx, index);
    if (duk_safe_call(ctx, objectToMap, &props, 1, 1) != DUK_EXEC_SUCCESS)
        props.clear();
    duk_pop(ctx);
}

typedef int (*PrintHook)(void*, const std::string&, const std::map<std::string, std::string>&, bool);

duk_ret_t printWith(duk_context* ctx, bool url)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    bool landscape = duk_get_int(ctx, 2) != 0;
    int result;
    {
        std::map<std::string, std::string> props;
        readProperties(ctx, 1, props);
        std::string text = argUtf8(ctx, 0);
        PrintHook hook = url ? ext->printURL : ext->printHTML;
        result = hook(ext->user, text, props, landscape);
    }
    duk_push_int(ctx, result);
    return 1;
}

duk_ret_t printerPrintHTML(duk_context* ctx)
{
    return printWith(ctx, false);
}

duk_ret_t printerPrintURL(duk_context* ctx)
{
    return printWith(ctx, true);
}

duk_ret_t printerGetProperty(duk_context* ctx)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    int value = 0;
    int rc = ext->getPrinterProperty(ext->user, duk_safe_to_string(ctx, 0), &value);
    if (rc == 0)
        duk_push_int(ctx, value);
    else
        duk_push_null(ctx);
    return 1;
}

typedef int (*PageHook)(void*, const std::string&, const std::map<std::string, std::string>&, std::string&);

duk_ret_t pageWith(duk_context* ctx, bool url)
{
    const qorhtml::ExtContext* ext = extOf(ctx);
    // The page hooks are read from the table when its version is above 1. An older table or a null
    // entry gives the script {result: -20} without an html property.
    PageHook hook = ext->version > 1 ? (url ? ext->getHTMLURL : ext->getHTML) : nullptr;
    duk_push_object(ctx);
    if (!hook) {
        duk_push_int(ctx, -20);
        duk_put_prop_string(ctx, -2, "result");
        return 1;
    }
    int result;
    bool pushed;
    {
        std::map<std::string, std::string> props;
        readProperties(ctx, 1, props);
        std::string text = argUtf8(ctx, 0), page;
        result = hook(ext->user, text, props, page);
        // Both result and html are set whatever the hook answered, so a script has to judge the
        // page by result.
        duk_push_int(ctx, result);
        duk_put_prop_string(ctx, -2, "result");
        std::string html = qorhtml::utf8ToCesu8(page);
        PropertyTransfer transfer{"html", &html};
        duk_dup(ctx, -1); // the routine consumes its object
        pushed = duk_safe_call(ctx, setStringProperty, &transfer, 1, 1) == DUK_EXEC_SUCCESS;
    }
    if (!pushed)
        duk_throw(ctx);
    // Removes the value left by the protected call, which puts the answer object back on top as
    // the return value.
    duk_pop(ctx);
    return 1;
}

duk_ret_t printerGetHTML(duk_context* ctx)
{
    return pageWith(ctx, false);
}

duk_ret_t printerGetHTMLURL(duk_context* ctx)
{
    return pageWith(ctx, true);
}

} // namespace

// Each thread has its own string, so runs on different threads do not overwrite each other's text.
// It holds the latest failure alone and must be set before the throw that reports it.
std::string& pendingMessage()
{
    thread_local std::string message;
    return message;
}

void throwPending(duk_context* ctx, int code)
{
    // The text goes through "%s" because it can contain a script's path, where a percent sign
    // would otherwise be read as a format directive.
    throw_error(ctx, code, "%s", pendingMessage().c_str());
}

bool safeTransfer(duk_context* ctx, duk_safe_call_function fn, void* udata, duk_idx_t nargs)
{
    // The call removes the nargs values and leaves exactly one in either outcome, so a caller that
    // carries on after a failure must pop the error.
    return duk_safe_call(ctx, fn, udata, nargs, 1) == DUK_EXEC_SUCCESS;
}

size_t heapLimitOf(duk_context* ctx)
{
    // The run's record is found as the udata of the heap's allocation functions, so the heap must
    // have been created with a RunRecord or null there. Null gives a limit of 0, under which
    // pushFileBytes accepts just empty files.
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    const RunRecord* run = static_cast<const RunRecord*>(functions.udata);
    return run ? run->heapLimit : 0;
}

FileRead pushFileBytes(duk_context* ctx, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return FileRead::CannotOpen;
    FileRead result = FileRead::Ok;
    // Stays -1 when seeking fails, which is also how ftell reports failure, so one test covers
    // both. The size is compared with the heap limit before the buffer is allocated, so an
    // oversized file costs no memory.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::vector<unsigned char> bytes;
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        result = FileRead::ReadError;
    } else if (uint64_t(size) > heapLimitOf(ctx)) {
        result = FileRead::OutOfMemory; // could never fit the run's heap
    } else {
        bytes.assign(size_t(size), 0);
        if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            result = FileRead::ReadError;
    }
    std::fclose(f);
    // The file is closed before the engine copies the bytes. If that copy fails, its error is
    // popped, which keeps the stack as the caller left it.
    if (result == FileRead::Ok && !safeTransfer(ctx, pushBytes, &bytes, 0)) {
        duk_pop(ctx);
        result = FileRead::OutOfMemory;
    }
    return result;
}

std::string argText(duk_context* ctx, duk_idx_t index)
{
    // The conversion replaces the value on the stack by its string. Using the length keeps NUL
    // bytes inside the text, which check_path needs in order to refuse them.
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(ctx, index, &length);
    return std::string(text, length);
}

void installMessaging(duk_context* ctx)
{
    // With a fixed argument count the engine fills missing arguments with undefined and drops
    // surplus ones, so the natives can index theirs directly. The 4 of logAt are a level and three
    // texts.
    duk_push_global_object(ctx);
    putFunction(ctx, "notify", notifyNative, 4);
    putFunction(ctx, "notifyAndWait", notifyAndWaitNative, 5);
    duk_push_object(ctx);
    putFunction(ctx, "debug", logDebug, 2);
    putFunction(ctx, "info", logInfo, 2);
    putFunction(ctx, "error", logError, 3);
    putFunction(ctx, "logAt", logAt, 4);
    duk_put_prop_string(ctx, -2, "log");
    duk_pop(ctx);
}

void installLanguage(duk_context* ctx)
{
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    putFunction(ctx, "setLanguage", langSetLanguage, 1);
    putFunction(ctx, "getLanguage", langGetLanguage, 0);
    putFunction(ctx, "getText", langGetText, 2);
    duk_put_prop_string(ctx, -2, "lang");
    duk_pop(ctx);
}

void installPrinter(duk_context* ctx)
{
    // The print functions take a third argument, the landscape flag that printWith reads at index
    // 2; pageWith reads just a text and its properties.
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    putFunction(ctx, "printHTML", printerPrintHTML, 3);
    putFunction(ctx, "printURL", printerPrintURL, 3);
    putFunction(ctx, "getProperty", printerGetProperty, 1);
    putFunction(ctx, "getHTML", printerGetHTML, 2);
    putFunction(ctx, "getHTMLURL", printerGetHTMLURL, 2);
    duk_put_prop_string(ctx, -2, "printer");
    duk_pop(ctx);
}

} // namespace js
