#pragma once

#include "common/net/net_io.h"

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

private:
    int sock; // -1 when there is none
};

} // namespace qorhtml
