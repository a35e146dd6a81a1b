#include "rearm_pacing.h"

#include <algorithm>

void RearmPacing::sent(int64_t now_ms)
{
    sent_ = true;
    sent_ms_ = now_ms;
}

int64_t RearmPacing::pause_after_answer(int64_t now_ms)
{
    // without a send to measure from, the answer cannot have come at once
    if (!sent_ || now_ms - sent_ms_ >= kQuickAnswerMs) {
        pause_ms_ = 0;
        return 0;
    }
    pause_ms_ = pause_ms_ == 0 ? kFirstPauseMs : std::min(pause_ms_ * 2, kLongestPauseMs);
    return pause_ms_;
}
