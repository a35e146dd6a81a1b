#pragma once

#include "common/net/net_io.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qortest {

// A stream over memory for message tests: input handed out in segments of a chosen
// size, output collected. After the input, fill answers 0 (closed) or, with stayOpen,
// -1 (time-out).
class MemoryStream : public qorhtml::NetIO {
public:
    explicit MemoryStream(std::string input, size_t segment = 7, bool stayOpen = false,
                          std::string* sent = nullptr)
        : input_(std::move(input)), segment_(segment), stayOpen_(stayOpen), sent_(sent)
    {
    }

    int fill(int) override
    {
        if (position < length)
            return 1;
        length = position = 0;
        if (done_ >= input_.size())
            return stayOpen_ ? -1 : 0;
        const size_t n = std::min({segment_, input_.size() - done_, static_cast<size_t>(kBufferSize)});
        std::memcpy(buffer, input_.data() + done_, n);
        done_ += n;
        length = static_cast<int>(n);
        return 1;
    }
    bool readable(int) override { return position < length || done_ < input_.size(); }
    int write(const void* data, int count, int) override
    {
        if (sent_)
            sent_->append(static_cast<const char*>(data), static_cast<size_t>(count));
        return 1;
    }
    using NetIO::write;

    // Bytes not yet taken by a read.
    size_t unread() const { return input_.size() - done_ + static_cast<size_t>(length - position); }

private:
    std::string input_;
    size_t segment_;
    bool stayOpen_;
    std::string* sent_;
    size_t done_ = 0;
};

} // namespace qortest
