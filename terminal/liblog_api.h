#pragma once

// The functions of the terminal's log library (liblog.so.2) that the log binding resolves at run
// time; the program never links the library itself.

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

// The library's version as three dot-separated numbers, "major.minor.patch".
const char* log_getVersion(void);
// Opens the log channel called `name`: its handle, -1 on failure.
int LogAPI_Init2(const char* name);
// Whether the channel wants messages of `level`; the binding requires it but does not call it.
int LogAPI_LevelEnough2(int handle, int level);
// Writes one message of `level` (1-8, or 0 for an unknown level) to the channel.
int LogAPI_vprintf2(int handle, int level, const char* file, int line, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));

#ifdef __cplusplus
}
#endif
