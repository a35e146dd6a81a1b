// Probes of the heap from the sanitizer runtime's allocation hook, so that they also see what C
// libraries (giflib, libjpeg) allocate: the largest block requested while a probe is alive, and
// the heap work done meanwhile (blocks and bytes requested). Without AddressSanitizer they measure
// nothing and say so.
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

// The number of heap blocks and the bytes requested while the probe is alive: work that a reader
// copying its input again and again makes grow with the square of the input.
class HeapWork {
public:
    HeapWork()
    {
        static const bool installed = install();
        (void)installed;
        blocks() = 0;
        bytesRequested() = 0;
        active() = true;
    }
    ~HeapWork() { active() = false; }
    HeapWork(const HeapWork&) = delete;
    HeapWork& operator=(const HeapWork&) = delete;

    static bool measures() { return QOR_ALLOCATION_PROBE != 0; }
    std::size_t calls() const { return blocks(); }
    std::size_t bytes() const { return bytesRequested(); }

private:
    static bool install()
    {
#if QOR_ALLOCATION_PROBE
        return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
        return false;
#endif
    }
    static std::atomic<std::size_t>& blocks()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static std::atomic<std::size_t>& bytesRequested()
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
        ++blocks();
        bytesRequested() += size;
    }
};

} // namespace qortest
