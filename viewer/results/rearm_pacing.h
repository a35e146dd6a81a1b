#pragma once

#include <cstdint>

namespace panelscope {

// How soon a region's dialog goes to the terminal after the terminal's answer to the one before:
// the same dialog again, or the next one that the answer brings (through the return map or a
// "load"). A terminal whose answers wait for its user gets it at once; one that answers at once (a
// busy or broken terminal, a test display) would otherwise get dialog after dialog as fast as the
// link carries them, each after a template pass.
class RearmPacing {
public:
    // An answer within this time of the send it answers counts as one the terminal gave at once.
    static constexpr int64_t kQuickAnswerMs = 250;
    static constexpr int64_t kFirstPauseMs = 1000;
    static constexpr int64_t kLongestPauseMs = 8000;

    // The dialog went to the terminal at `now_ms`.
    void sent(int64_t now_ms);
    // The answer that leads to a send came at `now_ms`: the pause before the dialog goes out. 0
    // for an answer that took kQuickAnswerMs or more (the pauses then start anew), else 1 s,
    // doubled for every quick answer in a row up to 8 s.
    int64_t pause_after_answer(int64_t now_ms);
    // The region shows a dialog that the user, the command port, the reload timer or an
    // application brought: its pauses start anew.
    void restart() { pause_ms_ = 0; }

private:
    bool sent_ = false;
    int64_t sent_ms_ = 0;
    int64_t pause_ms_ = 0; // the last pause, 0 after a slow answer
};

} // namespace panelscope
