// Stand-in for the terminal's log library, driven by the environment:
//   LIBLOG_STUB_VERSION  the version text (default "2.7.0"; "null" gives a null pointer)
//   LIBLOG_STUB_FAIL     comma-separated channel names that LogAPI_Init2 refuses
//   LIBLOG_STUB_OUT      the file each message is appended to as "handle|level|file:line|message"
// Built once more with LIBLOG_STUB_WITHOUT_VERSION and with LIBLOG_STUB_WITHOUT_VPRINTF for the
// tests of a library that lacks one of its functions.

#include "terminal/liblog_api.h"

#include <errno.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_int nextHandle;

#ifndef LIBLOG_STUB_WITHOUT_VERSION
const char* log_getVersion(void)
{
    const char* version = getenv("LIBLOG_STUB_VERSION");
    if (!version)
        return "2.7.0";
    return strcmp(version, "null") == 0 ? NULL : version;
}
#endif

// Whether `name` is one of the names listed in LIBLOG_STUB_FAIL (whole names only).
static int listedAsFailing(const char* name)
{
    const char* list = getenv("LIBLOG_STUB_FAIL");
    if (!list)
        return 0;
    const size_t length = strlen(name);
    for (const char* item = list;;) {
        const char* comma = strchr(item, ',');
        const size_t itemLength = comma ? (size_t)(comma - item) : strlen(item);
        if (itemLength == length && strncmp(item, name, length) == 0)
            return 1;
        if (!comma)
            return 0;
        item = comma + 1;
    }
}

int LogAPI_Init2(const char* name)
{
    if (!name || listedAsFailing(name))
        return -1;
    return atomic_fetch_add(&nextHandle, 1);
}

int LogAPI_LevelEnough2(int handle, int level)
{
    (void)level;
    return handle >= 0 && handle < atomic_load(&nextHandle);
}

#ifndef LIBLOG_STUB_WITHOUT_VPRINTF
// Appends the whole line with one write, so that lines of several threads stay whole.
static int appendText(const char* path, const char* text, size_t length)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    close(fd);
    return done == length ? (int)length : -1;
}

int LogAPI_vprintf2(int handle, int level, const char* file, int line, const char* format, va_list args)
{
    const char* out = getenv("LIBLOG_STUB_OUT");
    if (!out || !*out)
        return 0;
    const int head = snprintf(NULL, 0, "%d|%d|%s:%d|", handle, level, file ? file : "", line);
    int message = 0;
    if (format) {
        va_list copy;
        va_copy(copy, args);
        message = vsnprintf(NULL, 0, format, copy);
        va_end(copy);
    }
    if (head < 0 || message < 0)
        return -1;
    const size_t length = (size_t)head + (size_t)message;
    char* text = malloc(length + 1);
    if (!text)
        return -1;
    snprintf(text, (size_t)head + 1, "%d|%d|%s:%d|", handle, level, file ? file : "", line);
    if (format)
        vsnprintf(text + head, (size_t)message + 1, format, args);
    const int written = appendText(out, text, length);
    free(text);
    return written;
}
#endif
