/*
 * Checks the scripted PIN pad that other tests run against: what its queue answers, which scripts
 * it takes, and what it records about its caller. Answers enter through push, a script string or
 * QOR_PINPAD_SCRIPT, and leave one per kpd_GetPINResponse call; an empty queue answers "0,2,0,0".
 * The queue and the record are shared by the whole process, so the tests call reset before they
 * rely on either.
 */
#include "gui/pin/pin_pad.h"
#include "gui/pin/pin_pad_stub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qorgui::pinpad_stub::Answer;

// The answers the pad gives, as "result,status,digits,key" each.
std::vector<std::string> drain(int count)
{
    // Each poll takes one answer off the queue. The status starts at -7, so a call that failed to
    // write it would show up in the text.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        int status = -7;
        unsigned char info[PIN_PAD_INFO_SIZE] = {};
        const int result = kpd_GetPINResponse(&status, info);
        out.push_back(std::to_string(result) + "," + std::to_string(status) + "," + std::to_string(info[0]) +
                      "," + std::to_string(info[1]));
    }
    return out;
}

// In a fresh process (the death test runs the test again in a child): the first use of the pad
// reads QOR_PINPAD_SCRIPT.
TEST(PinPadStubDeathTest, ReadsTheEnvironmentAtFirstUse)
{
    // The threadsafe style starts the test binary again for the child, so no earlier test there
    // has touched the pad. A plain fork would inherit a pad already in use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("QOR_PINPAD_SCRIPT", "0,12,3,0", 1);
    // The child compares inside itself and reports by exit code: the scripted answer first, then
    // that of the empty queue.
    EXPECT_EXIT(std::exit(drain(2) == std::vector<std::string>{"0,12,3,0", "0,2,0,0"} ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    ::unsetenv("QOR_PINPAD_SCRIPT");
}

TEST(PinPadStub, Scripts)
{
    struct Case {
        const char* script;
        bool ok;
        std::vector<std::string> answers; // then the empty queue's answer
    };
    // Numbers may be decimal or hexadecimal (0xD2 reads back as 210), and blanks and empty records
    // are passed over. Digits and key must fit a byte, so 256 and -1 fail there, while a result of
    // -1 is accepted. One bad record rejects the whole script: "0,2,1,0;x" queues nothing, not
    // even its valid first part.
    const Case cases[] = {
        {"0,2,1,0;0,0,1,0", true, {"0,2,1,0", "0,0,1,0"}},
        {" 0 , 5 , 0 , 0 ; ;", true, {"0,5,0,0"}},
        {"0x0,2,0,0xD2;-1,12,255,0xff", true, {"0,2,0,210", "-1,12,255,255"}},
        {"", true, {}},
        {"1,2,3", false, {}},
        {"a,b,c,d", false, {}},
        {"0,2,256,0", false, {}},
        {"0,2,-1,0", false, {}},
        {"0,2,1,0;x", false, {}},
        {"0,2,1,0,9", false, {}},
        {"0,2,,0", false, {}},
        {"99999999999,2,1,0", false, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::pinpad_stub::reset();
        EXPECT_EQ(qorgui::pinpad_stub::load_script(cases[i].script), cases[i].ok) << "case " << i;
        std::vector<std::string> want = cases[i].answers;
        // Polling once more than the script has answers proves that nothing further was queued.
        want.push_back("0,2,0,0");
        EXPECT_EQ(drain(int(want.size())), want) << "case " << i;
    }
}

TEST(PinPadStub, RecordsWhatItWasAsked)
{
    qorgui::pinpad_stub::reset();
    // After a reset, -1 stands for a maximum that has not been set.
    EXPECT_EQ(qorgui::pinpad_stub::record().max_digits, -1);
    qorgui::pinpad_stub::push(Answer{0, 2, 4, 13});
    pin_pad_set_max_digits(6);
    pin_pad_begin();
    pin_pad_cancel();
    pin_pad_cancel();
    // Neither beginning nor cancelling an entry drops a queued answer.
    EXPECT_EQ(qorgui::pinpad_stub::pending(), 1u);
    EXPECT_EQ(drain(2), (std::vector<std::string>{"0,2,4,13", "0,2,0,0"}));
    const qorgui::pinpad_stub::Record record = qorgui::pinpad_stub::record();
    EXPECT_EQ(record.begins, 1);
    EXPECT_EQ(record.cancels, 2);
    // The poll that found the queue empty counts too: one answer queued, two polls recorded.
    EXPECT_EQ(record.polls, 2);
    EXPECT_EQ(record.max_digits, 6);
    qorgui::pinpad_stub::reset();
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 0);
}

TEST(PinPadStub, Environment)
{
    ::setenv("QOR_PINPAD_SCRIPT", "0,2,1,0;0,5,0,0", 1);
    qorgui::pinpad_stub::reset();
    EXPECT_TRUE(qorgui::pinpad_stub::load_environment());
    EXPECT_EQ(drain(3), (std::vector<std::string>{"0,2,1,0", "0,5,0,0", "0,2,0,0"}));
    ::setenv("QOR_PINPAD_SCRIPT", "0,2", 1);
    EXPECT_FALSE(qorgui::pinpad_stub::load_environment());
    EXPECT_EQ(qorgui::pinpad_stub::pending(), 0u);
    ::unsetenv("QOR_PINPAD_SCRIPT");
    // An unset variable counts as success, unlike a malformed one.
    EXPECT_TRUE(qorgui::pinpad_stub::load_environment());
}

} // namespace
