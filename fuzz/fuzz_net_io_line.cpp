#include "common/net/net_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A stream over memory: every fill hands out the next segment, its size taken
// from the input, so lines fall across segments in every way.
class MemoryIO : public qorhtml::NetIO {
public:
    MemoryIO(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int fill(int) override
    {
        if (position < length)
            return 1;
        length = position = 0;
        if (done_ >= size_)
            return 0;
        size_t n = 1 + data_[done_++] % 97;
        if (n > size_ - done_)
            n = size_ - done_;
        if (n == 0)
            return 0;
        std::memcpy(buffer, data_ + done_, n);
        done_ += n;
        length = static_cast<int>(n);
        return 1;
    }
    bool readable(int) override { return position < length; }
    int write(const void*, int, int) override { return 1; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t done_ = 0;
};

} // namespace

// Reads lines (and a block after each) until the end; a line never passes the limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool strip = data[0] & 1;
    const size_t limit = data[1];
    MemoryIO io(data + 2, size - 2);
    std::string line;
    for (;;) {
        const int rc = io.readLine(line, strip, 0, 0, limit);
        // the limit counts the bytes before the line feed
        const bool feed = !line.empty() && line.back() == '\n';
        if (line.size() > limit + (feed ? 1 : 0))
            std::abort();
        if (rc == 1 && strip && line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        if (rc != 1)
            break;
        char block[3];
        if (io.read(block, static_cast<int>(line.size() % 4), 0, 0) != 1)
            break;
    }
    return 0;
}
