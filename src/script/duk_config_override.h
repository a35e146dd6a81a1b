/* Our build configuration of the Duktape engine. The build copies this file next to Duktape's
 * own sources as duk_config.h, and the shipped configuration beside it as duk_config_shipped.h;
 * every translation unit that includes duktape.h therefore sees the shipped options with the
 * changes below. */
#if !defined(QOR_DUK_CONFIG_OVERRIDE_H)
#define QOR_DUK_CONFIG_OVERRIDE_H

#include "duk_config_shipped.h"

#if defined(__cplusplus)
extern "C" {
#endif
/* The host's CPU-time check of one run (returns non-zero once the run's limit is spent). */
duk_bool_t qor_js_exec_timeout(void* udata);
/* The host's check of the calling thread's native stack (non-zero when too little is left). */
duk_bool_t qor_js_native_stack_check(void);
/* The host's poll of the time-out from property accesses (non-zero once, when the run's time is
 * spent). */
duk_bool_t qor_js_property_poll(void* udata);
/* The host's poll of the time-out from the regular-expression executor (non-zero while the run's
 * time is spent). */
duk_bool_t qor_js_regexp_poll(void* udata);
/* The host's fatal-error handler for errors that have no heap to report to; it never returns. */
void qor_js_fatal(void* udata, const char* msg);
#if defined(__cplusplus)
}
#endif

/* Bytecode execution polls the interrupt counter and, through it, the time-out check, so a
 * script that never ends is stopped by its CPU-time limit. */
#undef DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) qor_js_exec_timeout((udata))

/* Deep recursion (calls, the compiler, regular expressions, JSON) fails as a RangeError before
 * the thread's stack runs out, whatever stack size the thread was given. */
#undef DUK_USE_NATIVE_STACK_CHECK
#define DUK_USE_NATIVE_STACK_CHECK() qor_js_native_stack_check()

/* Ends a long native loop of the engine with the same RangeError as bytecode once `poll` reports
 * the run's time spent; a script that catches it meets the bytecode check at its next instruction. */
#define QOR_DUK_POLL_TIMEOUT(thr, poll)                                                                      \
    do {                                                                                                     \
        if (poll((thr)->heap->heap_udata)) {                                                                 \
            (thr)->interrupt_counter = 0; /* the next instruction repeats the error */                       \
            DUK_ERROR_RANGE((thr), "execution timeout");                                                     \
        }                                                                                                    \
    } while (0)

/* Used by the build's copy of duktape.c at the start of every property read and existence test. */
#define QOR_DUK_PROPERTY_POLL(thr) QOR_DUK_POLL_TIMEOUT((thr), qor_js_property_poll)

/* Used by the build's copy of duktape.c every 256 steps of the regular-expression executor, which
 * otherwise only counts its steps against a limit of 10^9; every later match of a script that
 * catches the error fails again. */
#define QOR_DUK_REGEXP_POLL(thr) QOR_DUK_POLL_TIMEOUT((thr), qor_js_regexp_poll)

/* A fatal error without a heap-specific handler logs and aborts instead of continuing. */
#undef DUK_USE_FATAL_HANDLER
#define DUK_USE_FATAL_HANDLER(udata, msg) qor_js_fatal((udata), (msg))

#endif
