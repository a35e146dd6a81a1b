#pragma once

#include "common/base/log.h"

namespace qorprt {

// The source name of every log line of the printer client.
constexpr const char* kLogSource = "src/prt/client/lp_remote.cpp";

// Puts the calling thread on the printer client's log channel for the object's lifetime and
// restores the channel it had before.
class ClientLogChannel {
public:
    ClientLogChannel() : saved_(qorhtml::dbgLogChannel())
    {
        qorhtml::dbgLogChannel() = qorhtml::kLogChannelPrtClient;
    }
    ~ClientLogChannel() { qorhtml::dbgLogChannel() = saved_; }
    ClientLogChannel(const ClientLogChannel&) = delete;
    ClientLogChannel& operator=(const ClientLogChannel&) = delete;

private:
    int saved_;
};

} // namespace qorprt
