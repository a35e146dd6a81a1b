// The libraries log on the calling thread's channel, and a thread without one has every message
// reported as an invalid channel. A fuzz target calls them from threads of its own: it gives each
// such thread the channel its library's own threads would have and turns the masks off, so that
// no input prints a line (and formatting none costs no time).
#pragma once

#include "common/base/log.h"

inline void quietLog(int channel)
{
    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = channel;
    qorhtml::dbgLogGuiMask = qorhtml::kLogMaskNone;
    qorhtml::dbgLogPrtMask = qorhtml::kLogMaskNone;
}
