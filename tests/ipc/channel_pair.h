#pragma once

#include "ipc/ipc.h"

#include <memory>
#include <string>

namespace qortest {

// Two connected channels over one transport: a is the connecting side, b the accepted one.
struct ChannelPair {
    std::unique_ptr<qoripc::IPC> a;
    std::unique_ptr<qoripc::IPC> b;
};

// The local port of a bound TCP channel.
int localPort(const qoripc::IPC& channel);

// Connected TCP channels over 127.0.0.1 and an ephemeral port.
ChannelPair tcpPair();
// Connected pipe channels at an endpoint in dir.
ChannelPair pipePair(const std::string& dir);

} // namespace qortest
