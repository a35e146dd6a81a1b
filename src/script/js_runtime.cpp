#include "script/js_runtime.h"

#include "common/base/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <pthread.h>

namespace js {

namespace {

// Every block carries its size in front, padded so the engine's data stays maximally aligned.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                      : sizeof(size_t);

unsigned char* blockStart(void* ptr)
{
    return static_cast<unsigned char*>(ptr) - kHeader;
}

size_t blockSize(void* ptr)
{
    size_t size;
    std::memcpy(&size, blockStart(ptr), sizeof size);
    return size;
}

// Reserves size bytes of the run's budget; false when they would exceed it.
bool reserve(RunRecord* run, size_t size)
{
    if (size > run->heapLimit || run->heapUsed > run->heapLimit - size)
        return false;
    run->heapUsed += size;
    return true;
}

// Stack kept free below the engine's deepest recursion, for error handling and the host's calls.
constexpr uintptr_t kStackReserveBytes = 64 * 1024;
constexpr uintptr_t kStackReserveMaxBytes = 4 * 1024 * 1024;

// Lowest stack address the engine may reach on this thread; 0 when unknown (no check).
thread_local uintptr_t stackFloor = 0;

} // namespace

void markStackFloor()
{
    if (stackFloor != 0)
        return;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* low = nullptr;
    size_t size = 0;
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (pthread_attr_getstack(&attr, &low, &size) == 0 && low && size > 0) {
        uintptr_t bottom = reinterpret_cast<uintptr_t>(low);
        // Stacks grow downwards on every platform we build for. What lies between here and the
        // bottom is what the engine may use (the top of a thread's stack may hold its
        // thread-local storage); a quarter of it stays free, within bounds.
        if (here > bottom) {
            uintptr_t available = here - bottom;
            uintptr_t reserve = std::min<uintptr_t>(std::max<uintptr_t>(available / 4, kStackReserveBytes),
                                                    kStackReserveMaxBytes);
            if (reserve < available)
                stackFloor = bottom + reserve;
        }
    }
    pthread_attr_destroy(&attr);
}

bool nativeStackExhausted()
{
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return stackFloor != 0 && here < stackFloor;
}

uint64_t thread_cpu_ms()
{
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
        return 0;
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

bool exec_timeout(void* udata)
{
    RunRecord* run = static_cast<RunRecord*>(udata);
    if (!run)
        return false;
    uint32_t now = uint32_t(thread_cpu_ms());
    if (uint32_t(now - run->startMs) <= run->limitMs)
        return false;
    run->expired = true;
    return true;
}

bool property_poll(void* udata)
{
    RunRecord* run = static_cast<RunRecord*>(udata);
    if (!run || run->expired || (++run->polls & 0xFFF) != 0)
        return false;
    return exec_timeout(udata);
}

bool regexp_poll(void* udata)
{
    RunRecord* run = static_cast<RunRecord*>(udata);
    if (!run)
        return false;
    if (run->expired)
        return true;
    if ((++run->regexpPolls & 0xF) != 0)
        return false;
    return exec_timeout(udata);
}

void* heapAlloc(void* udata, duk_size_t size)
{
    RunRecord* run = static_cast<RunRecord*>(udata);
    if (size > SIZE_MAX - kHeader || !reserve(run, size))
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (!block) {
        run->heapUsed -= size;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void* heapRealloc(void* udata, void* ptr, duk_size_t size)
{
    RunRecord* run = static_cast<RunRecord*>(udata);
    if (!ptr)
        return heapAlloc(udata, size);
    if (size == 0) {
        heapFree(udata, ptr);
        return nullptr;
    }
    size_t old = blockSize(ptr);
    if (size > old && (size > SIZE_MAX - kHeader || !reserve(run, size - old)))
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(std::realloc(blockStart(ptr), kHeader + size));
    if (!block) {
        if (size > old)
            run->heapUsed -= size - old;
        return nullptr;
    }
    if (size < old)
        run->heapUsed -= old - size;
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void heapFree(void* udata, void* ptr)
{
    if (!ptr)
        return;
    RunRecord* run = static_cast<RunRecord*>(udata);
    run->heapUsed -= blockSize(ptr);
    std::free(blockStart(ptr));
}

void heapFatal(void* udata, const char* msg)
{
    // The engine's state is undefined after a fatal error: log and stop rather than continue.
    char text[256];
    std::snprintf(text, sizeof text, "JavaScript fatal error: %s", msg ? msg : "unknown");
    qorhtml::dbgLog("../src/common/jsproc", __LINE__, qorhtml::kLogCritical, "%s\n", text);
    logText(text);
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

void stashPut(duk_context* ctx, const char* key, void* pointer)
{
    duk_push_global_stash(ctx);
    duk_push_pointer(ctx, pointer);
    duk_put_prop_string(ctx, -2, key);
    duk_pop(ctx);
}

void* stashGet(duk_context* ctx, const char* key)
{
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, key);
    void* pointer = duk_get_pointer(ctx, -1);
    duk_pop_2(ctx);
    return pointer;
}

duk_errcode_t engineErrorCode(int code)
{
    // Host codes keep the numbering of the first engine generation (101 to 106); the engine in
    // use numbers the same constructors 2 to 7.
    if (code >= 101 && code <= 106)
        return duk_errcode_t(DUK_ERR_EVAL_ERROR + (code - 101));
    return DUK_ERR_ERROR;
}

void throw_error(duk_context* ctx, int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    duk_push_error_object_va_raw(ctx, engineErrorCode(code), nullptr, 0, format, args);
    va_end(args);
    duk_push_int(ctx, code);
    duk_put_prop_string(ctx, -2, "error");
    duk_throw(ctx);
    std::abort(); // not reached: duk_throw does not return
}

void throw_plain(duk_context* ctx, const char* message)
{
    duk_error_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s", message);
    std::abort(); // not reached
}

} // namespace js

// The engine's configuration calls these by their C names.
extern "C" duk_bool_t qor_js_exec_timeout(void* udata)
{
    return js::exec_timeout(udata) ? 1 : 0;
}

extern "C" duk_bool_t qor_js_property_poll(void* udata)
{
    return js::property_poll(udata) ? 1 : 0;
}

extern "C" duk_bool_t qor_js_regexp_poll(void* udata)
{
    return js::regexp_poll(udata) ? 1 : 0;
}

extern "C" duk_bool_t qor_js_native_stack_check(void)
{
    return js::nativeStackExhausted() ? 1 : 0;
}

extern "C" void qor_js_fatal(void* udata, const char* msg)
{
    js::heapFatal(udata, msg);
}
