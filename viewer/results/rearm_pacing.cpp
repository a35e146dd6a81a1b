#include "rearm_pacing.h"

#include <algorithm>

namespace panelscope {

void RearmPacing::sent(int64_t now_ms)
{
    sent_ = true;
    sent_ms_ = now_ms;
}

int64_t RearmPacing::pause_after_answer(int64_t now_ms)
{
    // without a send to measure from, the answer cannot have come at once
    if (!sent_ || now_ms - sent_ms_ >= kQuickAnswerMs) {
        restart();
        return 0;
    }
    // one quick answer is no loop: what it brings goes out at once, as for any answer
    if (!quick_before_) {
        quick_before_ = true;
        return 0;
    }
    pause_ms_ = pause_ms_ == 0 ? kFirstPauseMs : std::min(pause_ms_ * 2, kLongestPauseMs);
    return pause_ms_;
}

void RearmPacing::restart()
{
    quick_before_ = false;
    pause_ms_ = 0;
}

} // namespace panelscope
