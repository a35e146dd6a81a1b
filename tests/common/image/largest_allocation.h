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

namespace heap_probe {

// What the probes alive at the moment count; both kinds share one pair of hooks (the runtime keeps
// only a handful for the life of the process).
struct Counts {
    std::atomic<int> probes{0};
    std::atomic<std::size_t> largest{0};
    std::atomic<std::size_t> blocks{0};
    std::atomic<std::size_t> bytes{0};
};

inline Counts& counts()
{
    static Counts value;
    return value;
}

inline void onFree(const volatile void*) {}

inline void onMalloc(const volatile void*, std::size_t size)
{
    Counts& c = counts();
    if (c.probes.load() == 0)
        return;
    ++c.blocks;
    c.bytes += size;
    std::size_t seen = c.largest.load();
    while (size > seen && !c.largest.compare_exchange_weak(seen, size)) {
    }
}

// Installs the hooks once; false where the build has none.
inline bool installed()
{
#if QOR_ALLOCATION_PROBE
    // the runtime takes a pair of hooks or none
    static const bool done = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return done;
#else
    return false;
#endif
}

} // namespace heap_probe

// The largest heap block requested while the probe is alive.
class LargestAllocation {
public:
    LargestAllocation()
    {
        (void)heap_probe::installed();
        heap_probe::counts().largest = 0;
        ++heap_probe::counts().probes;
    }
    ~LargestAllocation() { --heap_probe::counts().probes; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // False where the build has no hook: the size is then always 0.
    static bool measures() { return QOR_ALLOCATION_PROBE != 0; }
    std::size_t bytes() const { return heap_probe::counts().largest; }
};

// The number of heap blocks and the bytes requested while the probe is alive: work that a reader
// copying its input again and again makes grow with the square of the input.
class HeapWork {
public:
    HeapWork()
    {
        (void)heap_probe::installed();
        heap_probe::counts().blocks = 0;
        heap_probe::counts().bytes = 0;
        ++heap_probe::counts().probes;
    }
    ~HeapWork() { --heap_probe::counts().probes; }
    HeapWork(const HeapWork&) = delete;
    HeapWork& operator=(const HeapWork&) = delete;

    // False where the build has no hook: the counts are then always 0.
    static bool measures() { return QOR_ALLOCATION_PROBE != 0; }
    std::size_t calls() const { return heap_probe::counts().blocks; }
    std::size_t bytes() const { return heap_probe::counts().bytes; }
};

} // namespace qortest
