#pragma once

#include "duktape.h"

#include <cstddef>
#include <cstdint>

namespace js {

// The record a run's heap user data points at. The start stamp comes first: the time-out check
// reads it through the heap's user data.
struct RunRecord {
    uint32_t startMs = 0;     // low 32 bits of thread_cpu_ms() when the run began
    uint32_t limitMs = 0;     // CPU time the run may spend
    size_t heapLimit = 0;     // bytes the heap may hold
    size_t heapUsed = 0;      // bytes it holds now
    uint32_t polls = 0;       // property accesses since the run began
    uint32_t regexpPolls = 0; // polls of the regular-expression executor since the run began
    bool expired = false;     // exec_timeout has reported the limit
};

// CPU time (user plus system) the calling thread has consumed, in milliseconds.
uint64_t thread_cpu_ms();

// The engine's execution time-out check: true once the run of udata (a RunRecord) has spent more
// than its limit, in unsigned 32-bit arithmetic so that the counter's wrap does not matter.
bool exec_timeout(void* udata);

// Records, for the calling thread, how deep the engine may let its native stack grow: all but a
// reserve of the stack left below the first run's frame (a quarter of it, between 64 KiB and 4 MiB).
void markStackFloor();
// True when the calling thread's stack has reached the floor markStackFloor recorded.
bool nativeStackExhausted();

// The time-out poll of property accesses: every 4096th access checks exec_timeout and reports
// true the first time the limit is found spent, unless the bytecode check already did (later
// accesses, such as reading the error or ARGV afterwards, then proceed).
bool property_poll(void* udata);

// The time-out poll of the regular-expression executor (every 256 of its steps): every 16th poll
// checks exec_timeout; once the limit is found spent it reports true at every poll, so that a
// script catching the error meets it again in its next match.
bool regexp_poll(void* udata);

// Engine allocation functions that keep a run's heap under its limit (udata is the RunRecord).
void* heapAlloc(void* udata, duk_size_t size);
void* heapRealloc(void* udata, void* ptr, duk_size_t size);
void heapFree(void* udata, void* ptr);

// The heap's fatal-error handler: logs the message and aborts; it never returns into the engine.
[[noreturn]] void heapFatal(void* udata, const char* msg);

// Hands a text to the log sink, when one is set.
void logText(const char* text);

// Stores a raw pointer in the engine's global stash under key, where scripts cannot reach it.
void stashPut(duk_context* ctx, const char* key, void* pointer);
// The pointer stored under key, or null.
void* stashGet(duk_context* ctx, const char* key);

// The engine error code whose constructor a host code selects: 101 EvalError, 102 RangeError,
// 103 ReferenceError, 104 SyntaxError, 105 TypeError, 106 URIError, any other code Error.
duk_errcode_t engineErrorCode(int code);

// Throws an error object with the printf-style message, its constructor chosen by
// engineErrorCode(code) and its property "error" set to code. Does not return.
[[noreturn]] void throw_error(duk_context* ctx, int code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Throws a plain Error with the message and no "error" property. Does not return.
[[noreturn]] void throw_plain(duk_context* ctx, const char* message);

} // namespace js
