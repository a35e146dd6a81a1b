#pragma once

#include <cstddef>
#include <string>

namespace qorhtml {

// A byte stream with a 4096-byte input buffer: line and block reads with one
// timeout for the first byte and another for the bytes after it, and writes with
// a timeout. Timeouts are in milliseconds; a negative timeout waits without limit.
class NetIO {
public:
    static constexpr int kBufferSize = 4096;
    // Longest line readLine accepts unless the caller names another limit.
    static constexpr size_t kMaxLine = 65536;

    NetIO() = default;
    NetIO(const NetIO&) = delete;
    NetIO& operator=(const NetIO&) = delete;

    // Makes input available: 1 data buffered, 0 peer closed, -1 timeout, -2 error.
    virtual int fill(int timeout) = 0;
    virtual ~NetIO() = default;
    // True when data is buffered or arrives within the timeout.
    virtual bool readable(int timeout) = 0;
    // Reads one line ending in a line feed; with strip, without its line feed and cut at its
    // first carriage return. 1 line read, 0 closed before any byte, -2 timeout, error or a line
    // of more than maxLength bytes before its line feed (the line keeps what was read).
    virtual int readLine(std::string& line, bool strip, int firstTimeout, int nextTimeout,
                         size_t maxLength = kMaxLine);
    // Reads exactly count bytes: 1, else the failing fill result (0, -1, -2).
    virtual int read(void* destination, int count, int firstTimeout, int nextTimeout);
    // Sends count bytes, the timeout applying to each wait: 1 all sent, -1 timeout, -2 error.
    virtual int write(const void* data, int count, int timeout) = 0;
    virtual int write(const std::string& data, int timeout);
    virtual bool query_flag() const { return true; }

protected:
    char buffer[kBufferSize];
    int length = 0;   // valid bytes in buffer
    int position = 0; // next unread byte
};

} // namespace qorhtml
