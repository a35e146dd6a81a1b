// Heap accounting for a whole benchmark program: linking heap_counter.cpp replaces the global
// operator new and delete with ones that count the bytes the allocator hands out (its usable size,
// so allocator rounding is included). Benchmarks run on one thread, so plain counters do.
#pragma once

#include <cstdint>

namespace qorbench {

// Bytes held now by blocks from operator new.
int64_t heapNow();
// The most held at once since the last resetHeapPeak.
int64_t heapPeak();
// Starts a new peak at what is held now, and returns that.
int64_t resetHeapPeak();

} // namespace qorbench
