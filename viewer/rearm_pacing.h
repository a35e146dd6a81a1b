#pragma once

#include <cstdint>

// How soon a region's dialog goes to the terminal again after an answer that re-arms it. A
// terminal whose answers wait for its user sees it again at once; one that answers at once (a busy
// or broken terminal, a test display) would otherwise get it again as fast as the link carries it,
// each time after a new template pass of the dialog.
class RearmPacing {
public:
    // An answer within this time of the send it answers counts as one the terminal gave at once.
    static constexpr int64_t kQuickAnswerMs = 250;
    static constexpr int64_t kFirstPauseMs = 1000;
    static constexpr int64_t kLongestPauseMs = 8000;

    // The dialog went to the terminal at `now_ms`.
    void sent(int64_t now_ms);
    // The answer that re-arms came at `now_ms`: the pause before the dialog goes out again. 0 for
    // an answer that took kQuickAnswerMs or more (the pauses then start anew), else 1 s, doubled
    // for every quick answer in a row up to 8 s.
    int64_t pause_after_answer(int64_t now_ms);
    // The region shows another dialog: its pauses start anew.
    void restart() { pause_ms_ = 0; }

private:
    bool sent_ = false;
    int64_t sent_ms_ = 0;
    int64_t pause_ms_ = 0; // the last pause, 0 after a slow answer
};
