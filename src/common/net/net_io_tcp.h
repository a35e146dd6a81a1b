#pragma once

#include "common/net/net_io.h"

#include <cstdint>

namespace qorhtml {

// Events of waitSocket.
constexpr int kSocketReadable = 1;
constexpr int kSocketWritable = 4;
constexpr int kSocketError = 8;

// Waits up to timeout ms (negative: no limit) for the wanted events (kSocketReadable,
// kSocketWritable) on one socket: 1 ready, 0 timeout, -1 failure (errno tells which).
// *occurred receives the events seen, kSocketError included.
int waitSocket(int socket, int wanted, int timeout, int* occurred);

// The stream over a connected TCP socket, which it owns and closes.
class NetIOTCP : public NetIO {
public:
    explicit NetIOTCP(int socket) : sock(socket) {}
    ~NetIOTCP() override;

    int fill(int timeout) override;
    bool readable(int timeout) override;
    int write(const void* data, int count, int timeout) override;
    using NetIO::write;

    int getSocket() const { return sock; }
    // A steady-clock time (nowMs()) after which every wait ends as a time-out, whatever its own
    // timeout; 0 removes it.
    void setDeadline(int64_t steadyMs) { deadline = steadyMs; }
    static int64_t nowMs();

private:
    // The timeout of one wait, shortened to what is left before the deadline.
    int bounded(int timeout) const;

    int sock; // -1 when there is none
    int64_t deadline = 0;
};

} // namespace qorhtml
