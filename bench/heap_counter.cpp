// The counting operator new and delete of heap_counter.h.
#include "heap_counter.h"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Keeps a running total of heap bytes and its high-water mark. The operators below end in
// countedAlloc or countedFree, which move the total by malloc_usable_size of the block, and the
// three functions in qorbench read the two counters or restart the mark. A block of 100 bytes that
// malloc rounds to 104 adds 104 and later takes off 104.
int64_t g_heap_now = 0;
int64_t g_heap_peak = 0;

void* countedAlloc(std::size_t size)
{
    // malloc(0) may return null, which the next test would take for exhausted memory.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_heap_now += static_cast<int64_t>(malloc_usable_size(p));
    if (g_heap_now > g_heap_peak)
        g_heap_peak = g_heap_now;
    return p;
}

void countedFree(void* p)
{
    if (!p)
        return;
    // The size must be read while the block is still allocated, so this comes before free.
    g_heap_now -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

namespace qorbench {

int64_t heapNow()
{
    return g_heap_now;
}

int64_t heapPeak()
{
    return g_heap_peak;
}

int64_t resetHeapPeak()
{
    g_heap_peak = g_heap_now;
    return g_heap_now;
}

} // namespace qorbench

void* operator new(std::size_t size)
{
    return countedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return countedAlloc(size);
}
void operator delete(void* p) noexcept
{
    countedFree(p);
}
void operator delete[](void* p) noexcept
{
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    countedFree(p);
}
// the temporary buffers of std::stable_sort come from the nothrow form
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAlloc(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    countedFree(p);
}
