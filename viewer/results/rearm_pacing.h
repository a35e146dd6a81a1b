#pragma once

#include <cstdint>

namespace panelscope {

// How soon a region's dialog goes to the terminal after the terminal's answer to the one before:
// the same dialog again, or the next one that the answer brings (through the return map or a
// "load"). A terminal whose answers wait for its user gets it at once, and so does one that answers
// a single dialog at once (a card already in the reader); one that keeps answering at once (a busy
// or broken terminal, a test display) would otherwise get dialog after dialog as fast as the link
// carries them, each after a template pass.
class RearmPacing {
public:
    // An answer within this time of the send it answers counts as one the terminal gave at once.
    static constexpr int64_t kQuickAnswerMs = 250;
    static constexpr int64_t kFirstPauseMs = 1000;
    static constexpr int64_t kLongestPauseMs = 8000;

    // The dialog went to the terminal at `now_ms`.
    void sent(int64_t now_ms);
    // The answer that leads to a send came at `now_ms`: the pause before the dialog goes out. 0
    // for an answer that took kQuickAnswerMs or more (the run of quick answers ends) and for the
    // first quick answer of a run; 1 s for the second, doubled for every further one up to 8 s.
    int64_t pause_after_answer(int64_t now_ms);
    // The region shows a dialog that the user, the command port, the reload timer or an
    // application brought: the run of quick answers ends.
    void restart();

private:
    bool sent_ = false;
    int64_t sent_ms_ = 0;
    bool quick_before_ = false; // the answer before was a quick one
    int64_t pause_ms_ = 0;      // the last pause, 0 before the second quick answer of a run
};

} // namespace panelscope
