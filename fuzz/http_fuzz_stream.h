#pragma once

#include "common/net/net_io.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A stream over fuzzer input handed out in segments of a size the input chooses, so heads
// and chunks fall across segments in every way; writes vanish.
class FuzzStream : public qorhtml::NetIO {
public:
    FuzzStream(const uint8_t* data, size_t size, size_t segment) : data_(data), size_(size), segment_(segment)
    {
    }

    int fill(int) override
    {
        if (position < length)
            return 1;
        length = position = 0;
        if (done_ >= size_)
            return 0;
        size_t n = segment_;
        if (n > size_ - done_)
            n = size_ - done_;
        std::memcpy(buffer, data_ + done_, n);
        done_ += n;
        length = static_cast<int>(n);
        return 1;
    }
    bool readable(int) override { return position < length || done_ < size_; }
    int write(const void*, int, int) override { return 1; }
    using NetIO::write;

private:
    const uint8_t* data_;
    size_t size_;
    size_t segment_;
    size_t done_ = 0;
};
