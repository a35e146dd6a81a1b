#pragma once

#include "duktape.h"

// The natives every run installs: output, exit and the two blockers.
namespace js {

// print (any number of arguments): appends each argument's text to the run's output.
duk_ret_t printNative(duk_context* ctx);
// print in application mode: throws "print() is not allowed".
duk_ret_t printBlocked(duk_context* ctx);
// eval, in every mode: throws "eval() is not allowed".
duk_ret_t evalBlocked(duk_context* ctx);
// console.log (any number): hands each argument's text to the log sink.
duk_ret_t consoleLog(duk_context* ctx);
// exit (one argument): records the exit text and ends the program.
duk_ret_t exitNative(duk_context* ctx);
// alert (any number): the engine's former built-in, the arguments joined by blanks on the
// process's standard error.
duk_ret_t alertNative(duk_context* ctx);

// Installs print (or its blocker in application mode), console, exit, eval and alert as globals.
void installCoreGlobals(duk_context* ctx, bool appMode);

} // namespace js
