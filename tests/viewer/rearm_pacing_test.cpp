#include "viewer/rearm_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each step: "s" the dialog went out, "a" an answer that re-arms it, "r" another dialog shown; at
// the time given (ms). The pauses of the answers, in order.
struct Step {
    char what;
    int64_t at;
};

std::vector<int64_t> run(const std::vector<Step>& steps)
{
    RearmPacing pacing;
    std::vector<int64_t> pauses;
    for (const Step& step : steps) {
        if (step.what == 's')
            pacing.sent(step.at);
        else if (step.what == 'a')
            pauses.push_back(pacing.pause_after_answer(step.at));
        else
            pacing.restart();
    }
    return pauses;
}

TEST(RearmPacing, QuickAnswersWaitLongerSlowOnesNot)
{
    struct Case {
        std::vector<Step> steps;
        std::vector<int64_t> pauses;
    };
    const Case cases[] = {
        // a terminal answering at once: 1, 2, 4, 8, 8 s
        {{{'s', 0},
          {'a', 0},
          {'s', 1000},
          {'a', 1010},
          {'s', 3010},
          {'a', 3020},
          {'s', 7020},
          {'a', 7020},
          {'s', 15020},
          {'a', 15269}},
         {1000, 2000, 4000, 8000, 8000}},
        // answers that waited for a user: at once, every time
        {{{'s', 0}, {'a', 2000}, {'s', 2000}, {'a', 2250}}, {0, 0}},
        // a slow answer between quick ones starts the pauses anew
        {{{'s', 0}, {'a', 10}, {'s', 1010}, {'a', 1020}, {'s', 3020}, {'a', 9000}, {'s', 9000}, {'a', 9001}},
         {1000, 2000, 0, 1000}},
        // another dialog shown starts them anew too
        {{{'s', 0}, {'a', 10}, {'s', 1010}, {'a', 1020}, {'r', 1500}, {'s', 1500}, {'a', 1501}},
         {1000, 2000, 1000}},
        // without a send to measure from, nothing to wait for
        {{{'a', 0}}, {0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(run(cases[i].steps), cases[i].pauses) << "case " << i;
}

} // namespace
