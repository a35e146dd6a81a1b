// Not a parser: the proof that a fuzz run fails on undefined behaviour. Every input forms a pointer
// from a null pointer plus an offset, which the fuzz tree's sanitizer options must turn into a
// failed run.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile uintptr_t none = 0;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(none);
    const uint8_t* end = base + size + 1;
    return end == data ? 1 : 0;
}
