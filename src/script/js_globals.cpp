/*
 * Implements the output, exit and blocked functions that a script sees as globals. Text given to
 * print gathers in a string the host keeps in the stash, console.log hands its text to the log,
 * and alert writes straight to standard error. A call of exit records its value in the stash first
 * and then throws, which is what stops the script.
 */
#include "script/js_globals.h"

#include "common/base/encoding.h"
#include "script/js_runtime.h"
#include "template/html_substitute.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace js {

namespace {

// Printed output may not outgrow what one instruction may produce in a template.
constexpr size_t kMaxPrintBytes = qorhtml::kMaxSubstitutionGrowth;

// A negative target counts from the top and shifts once the function is pushed, so -1 becomes -2;
// an absolute index stays valid as it is.
void putFunction(duk_context* ctx, duk_idx_t target, const char* name, duk_c_function fn, duk_idx_t nargs)
{
    duk_push_c_function(ctx, fn, nargs);
    duk_put_prop_string(ctx, target < 0 ? target - 1 : target, name);
}

} // namespace

duk_ret_t printNative(duk_context* ctx)
{
    std::string* out = static_cast<std::string*>(stashGet(ctx, "stdout"));
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; ++i) {
        const char* text = duk_safe_to_string(ctx, i);
        size_t length = std::strlen(text);
        // Comparing with the space left avoids a sum that could overflow. An argument that does
        // not fit adds nothing, while the text of earlier arguments stays in the output.
        if (!out || length > kMaxPrintBytes - out->size())
            duk_error_raw(ctx, DUK_ERR_RANGE_ERROR, nullptr, 0, "print() output exceeds %zu bytes",
                          kMaxPrintBytes);
        out->append(text, length);
    }
    return 0;
}

duk_ret_t printBlocked(duk_context* ctx)
{
    throw_plain(ctx, "print() is not allowed");
}

duk_ret_t evalBlocked(duk_context* ctx)
{
    throw_plain(ctx, "eval() is not allowed");
}

duk_ret_t consoleLog(duk_context* ctx)
{
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; ++i)
        logText(duk_safe_to_string(ctx, i));
    return 0;
}

duk_ret_t exitNative(duk_context* ctx)
{
    std::string* exitText = static_cast<std::string*>(stashGet(ctx, "exit"));
    if (exitText) {
        // exit() stores "0", exit(5) stores "15" and exit("") stores "1", so a missing value and
        // an empty one stay distinct.
        if (duk_is_null_or_undefined(ctx, 0)) {
            *exitText = "0";
        } else {
            duk_size_t length = 0;
            const char* text = duk_safe_to_lstring(ctx, 0, &length);
            // "1" marks a value; the host removes the marker after the run.
            *exitText = "1" + qorhtml::cesu8ToUtf8(std::string(text, length));
        }
    }
    throw_plain(ctx, "exit");
}

duk_ret_t alertNative(duk_context* ctx)
{
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; ++i) {
        if (i > 0)
            std::fputc(' ', stderr);
        std::fputs(duk_safe_to_string(ctx, i), stderr);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return 0;
}

void installCoreGlobals(duk_context* ctx, bool appMode)
{
    duk_push_global_object(ctx);
    putFunction(ctx, -1, "print", appMode ? printBlocked : printNative, DUK_VARARGS);
    duk_push_object(ctx);
    putFunction(ctx, -1, "log", consoleLog, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, "console");
    putFunction(ctx, -1, "exit", exitNative, 1);
    putFunction(ctx, -1, "eval", evalBlocked, DUK_VARARGS);
    putFunction(ctx, -1, "alert", alertNative, DUK_VARARGS);
    duk_pop(ctx);
}

} // namespace js
