#include "viewer/results/rearm_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Each step: "s" the dialog went out, "a" an answer that brings a dialog (the next one, or the same
// again), "r" another dialog shown; at the time given (ms). The pauses of the answers, in order.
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

// A terminal answering each form the moment it goes out, each form going out when the pause
// before it ends.
std::vector<Step> answeredAtOnce(const std::vector<int64_t>& pauses)
{
    std::vector<Step> steps;
    int64_t at = 0;
    for (int64_t pause : pauses) {
        steps.push_back({'s', at});
        steps.push_back({'a', at});
        at += pause;
    }
    return steps;
}

TEST(RearmPacing, OnlyARunOfQuickAnswersWaits)
{
    struct Case {
        std::vector<Step> steps;
        std::vector<int64_t> pauses;
    };
    std::vector<int64_t> longRun = {0, 1000, 2000, 4000};
    longRun.resize(40, 8000);
    const Case cases[] = {
        // one quick answer (a card already in the reader): the dialog it brings goes out at once
        {{{'s', 0}, {'a', 10}}, {0}},
        // a terminal answering at once in a loop: at once, then 1, 2, 4, 8, 8 s
        {{{'s', 0},
          {'a', 0},
          {'s', 0},
          {'a', 10},
          {'s', 1010},
          {'a', 1010},
          {'s', 3010},
          {'a', 3020},
          {'s', 7020},
          {'a', 7020},
          {'s', 15020},
          {'a', 15269}},
         {0, 1000, 2000, 4000, 8000, 8000}},
        // however long the run, 8 s at most
        {answeredAtOnce(longRun), longRun},
        // answers that waited for a user: at once, every time
        {{{'s', 0}, {'a', 2000}, {'s', 2000}, {'a', 2250}}, {0, 0}},
        // a slow answer after quick ones ends the run: the quick one after it is a single one again
        {{{'s', 0},
          {'a', 10},
          {'s', 10},
          {'a', 20},
          {'s', 1020},
          {'a', 9000},
          {'s', 9000},
          {'a', 9001},
          {'s', 9001},
          {'a', 9002}},
         {0, 1000, 0, 0, 1000}},
        // a quick answer between slow ones is a single one each time
        {{{'s', 0}, {'a', 10}, {'s', 10}, {'a', 5000}, {'s', 5000}, {'a', 5001}}, {0, 0, 0}},
        // another dialog shown ends the run too
        {{{'s', 0},
          {'a', 10},
          {'s', 10},
          {'a', 20},
          {'r', 1500},
          {'s', 1500},
          {'a', 1501},
          {'s', 1501},
          {'a', 1502}},
         {0, 1000, 0, 1000}},
        // without a send to measure from, nothing to wait for
        {{{'a', 0}, {'a', 0}}, {0, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(run(cases[i].steps), cases[i].pauses) << "case " << i;
}

} // namespace
