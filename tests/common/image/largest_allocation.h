// The largest heap block requested while a probe is alive, from the sanitizer runtime's
// allocation hook, so that it also sees what C libraries (giflib, libjpeg) allocate.
// Without AddressSanitizer it measures nothing and says so.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QOR_ALLOCATION_PROBE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_ALLOCATION_PROBE 1
#endif
#endif

#ifndef QOR_ALLOCATION_PROBE
#define QOR_ALLOCATION_PROBE 0
#endif

#if QOR_ALLOCATION_PROBE
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace qortest {

class LargestAllocation {
public:
    LargestAllocation()
    {
        // the runtime keeps a handful of hooks for the life of the process: install one, once
        static const bool installed = install();
        (void)installed;
        largest() = 0;
        active() = true;
    }
    ~LargestAllocation() { active() = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // False where the build has no hook: the size is then always 0.
    static bool measures() { return QOR_ALLOCATION_PROBE != 0; }
    std::size_t bytes() const { return largest(); }

private:
    static bool install()
    {
#if QOR_ALLOCATION_PROBE
        // the runtime takes a pair of hooks or none
        return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
        return false;
#endif
    }
    static std::atomic<std::size_t>& largest()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static std::atomic<bool>& active()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static void onFree(const volatile void*) {}
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!active())
            return;
        std::size_t seen = largest();
        while (size > seen && !largest().compare_exchange_weak(seen, size)) {
        }
    }
};

} // namespace qortest
