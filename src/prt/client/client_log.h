#pragma once

#include "common/base/log.h"

namespace qorprt {

// The source name of every log line of the printer client.
constexpr const char* kLogSource = "src/prt/client/lp_remote.cpp";

// Puts the calling thread on the printer client's log channel for the object's lifetime and
// restores the channel it had before.
class ClientLogChannel : public qorhtml::ScopedLogChannel {
public:
    ClientLogChannel() : ScopedLogChannel(qorhtml::kLogChannelPrtClient) {}
};

} // namespace qorprt
