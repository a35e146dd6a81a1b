// The formatter's directive parser over arbitrary formats in both modes. Every directive gets an
// argument of the type it asks for: numbers from the input, a short text, and byte blocks from a buffer
// larger than any byte count the format can name (digit runs are kept to four digits).
#include "common/base/format.h"
#include "common/base/format_args.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kBlockSize = 10000;
constexpr const char* kText = "fuzz <&>\"'\n\ttext";

class FuzzArgs : public qorhtml::FormatArgs {
public:
    FuzzArgs(const uint8_t* data, size_t size) : data_(data), size_(size)
    {
        static unsigned char* const block = [] {
            auto* b = new unsigned char[kBlockSize + 1];
            for (size_t i = 0; i < kBlockSize; ++i)
                b[i] = static_cast<unsigned char>('A' + i % 26);
            b[kBlockSize] = 0;
            return b;
        }();
        block_ = block;
    }

    // '*' values stay small: a byte count from '*' must not pass the block's end
    int nextInt() override { return static_cast<int>(nextWord() % 2001) - 1000; }
    unsigned nextUnsigned() override { return nextWord(); }
    uintptr_t nextPointer() override { return nextWord(); }
    double nextDouble() override
    {
        const uint64_t bits = (uint64_t(nextWord()) << 32) | nextWord();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const char* nextText() override { return (nextWord() & 7) == 0 ? nullptr : kText; }
    const unsigned char* nextBytes() override { return block_; }

private:
    uint32_t nextWord()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (size_ ? data_[at_++ % size_] : 0);
        return word;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    const unsigned char* block_ = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1024)
        return 0;
    int run = 0;
    for (size_t i = 0; i < size; ++i) {
        run = data[i] >= '0' && data[i] <= '9' ? run + 1 : 0;
        if (run > 4)
            return 0;
    }
    // the first byte picks the mode; the rest, up to a zero byte, is the format
    const std::string format(reinterpret_cast<const char*>(data) + 1, size - 1);
    FuzzArgs args(data, size);
    std::string out;
    const int length = qorhtml::formatWithArgs(data[0] & 1, out, format.c_str(), args);
    if (length != static_cast<int>(out.size()))
        __builtin_trap();
    return 0;
}
