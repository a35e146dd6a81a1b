/*
 * Plays scripted pad answers to a PIN field and checks what it shows, publishes and runs. A test
 * queues answers in the pad stub, builds a harness and moves its clock; a poll that reaches the
 * pad takes the next answer, and the effects land in the harness, in the stub's record and in the
 * fixture's list of notifications. The stub and the notifier are shared by the whole process, so
 * they are reset for each test, and loops over cases reset the stub again before queueing.
 */
#include "gui/pin/pin_input_state.h"
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_pad_stub.h"
#include "ipc/json.h"
#include "pin_field_harness.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qorgui::pinpad_stub::Answer;

namespace {

// Notification parameters as the notifier received them; the tests leave the client alone.
class PinInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops answers and counters left by the previous test; queue() must come after this, or
        // its answers would be lost.
        qorgui::pinpad_stub::reset();
        qorgui::set_pin_notifier([this](const std::string& name, const qoripc::JSObject& parameter) {
            EXPECT_EQ(name, qorgui::kPinStateNotification);
            // Stored as JSON text, so the expected strings below must match dump() exactly,
            // including the order of the members.
            sent.push_back(parameter.dump());
        });
    }
    // The notifier captures this fixture, which is destroyed after the test, so it must not stay
    // installed.
    void TearDown() override { qorgui::set_pin_notifier(nullptr); }

    // An answer holds the call's result, the pad's status, the digit count and the key code, in
    // that order: {0, 2, 3, 0x35} is a good call with status 2, three digits and key code 0x35.
    static void queue(const std::vector<Answer>& answers)
    {
        for (const Answer& answer : answers)
            qorgui::pinpad_stub::push(answer);
    }

    std::vector<std::string> sent;
};

// The cancel text is also what timeouts and errors publish, so the reason for an ending shows in
// the field's value and action, not here.
const std::string kStart = R"({"state":"start"})";
const std::string kCancel = R"({"state":"cancel"})";
const std::string kBypass = R"({"state":"bypass"})";

std::string confirmed(int digits, const std::string& key = "digit")
{
    // confirmed(2) gives {"digitcnt":2,"key":"digit","state":"confirmed"}; an empty key leaves the
    // "key" member out altogether.
    return R"({"digitcnt":)" + std::to_string(digits) + (key.empty() ? "" : R"(,"key":")" + key + "\"") +
           R"(,"state":"confirmed"})";
}

std::string ok(int digits)
{
    return R"({"digitcnt":)" + std::to_string(digits) + R"(,"state":"ok"})";
}

TEST_F(PinInputTest, ThreeDigitsThenEnter)
{
    // Status 2 keeps the entry going and status 0 ends it. The first answer has no digits, so it
    // changes nothing and publishes only the start.
    queue({{0, 2, 0, 0}, {0, 2, 1, 0}, {0, 2, 2, 0}, {0, 2, 3, 0}, {0, 0, 3, 0}});
    qortest::PinFieldHarness pin;
    pin.draw();
    const char* shown[] = {"", "*", "**", "***"};
    for (int i = 0; i < 4; ++i) {
        pin.advance(200);
        EXPECT_EQ(pin.text, shown[i]) << "poll " << i;
        EXPECT_EQ(pin.state->value, std::to_string(i)) << "poll " << i;
    }
    EXPECT_TRUE(pin.actions.empty());
    // The fifth poll, at 1000 ms, brings status 0: the count of 3 stays as the value and the
    // element's own action runs.
    pin.advance(200);
    EXPECT_EQ(pin.text, "***");
    EXPECT_EQ(pin.state->value, "3");
    EXPECT_EQ(pin.actions, std::vector<std::string>{"return 0"});
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, confirmed(1), confirmed(2), confirmed(3), ok(3)}));
    // Three polls raised the digit count; the first and the last left it unchanged and do not
    // count as key activity.
    EXPECT_EQ(pin.key_activities, 3);

    // the entry has ended: nothing polls any more, and the stop of the dialog cancels nothing
    pin.advance(5000);
    const qorgui::pinpad_stub::Record record = qorgui::pinpad_stub::record();
    EXPECT_EQ(record.polls, 5);
    EXPECT_EQ(record.begins, 1);
    EXPECT_EQ(record.cancels, 0);
    // The default settings allow the pad 12 digits.
    EXPECT_EQ(record.max_digits, 12);
    EXPECT_EQ(sent.size(), 5u);
}

// How an entry ends by the pad's status.
TEST_F(PinInputTest, EndsByStatus)
{
    struct Case {
        Answer answer;
        const char* value;
        const char* action;
    };
    // Statuses 5 and 12 have outcomes of their own, and the other nonzero ones listed all end as
    // "error", even with two digits entered (status 3). Status 0 without digits is still a
    // success, with value "0".
    const Case cases[] = {
        {{0, 5, 0, 0}, "cancel", "return -1"},  {{0, 12, 0, 0}, "timeout", "return -3"},
        {{0, 1, 0, 0}, "error", "return -10"},  {{0, 3, 2, 0}, "error", "return -10"},
        {{0, 4, 0, 0}, "error", "return -10"},  {{0, 7, 0, 0}, "error", "return -10"},
        {{0, 8, 0, 0}, "error", "return -10"},  {{0, 9, 0, 0}, "error", "return -10"},
        {{0, 11, 0, 0}, "error", "return -10"}, {{0, 13, 0, 0}, "error", "return -10"},
        {{0, -1, 0, 0}, "error", "return -10"}, {{0, 0, 0, 0}, "0", "return 0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The previous case's harness published into the same list, so both the list and the stub
        // start afresh.
        sent.clear();
        qorgui::pinpad_stub::reset();
        queue({c.answer});
        qortest::PinFieldHarness pin;
        pin.draw();
        pin.advance(200);
        EXPECT_EQ(pin.state->value, c.value) << "case " << i;
        EXPECT_EQ(pin.actions, std::vector<std::string>{c.action}) << "case " << i;
        // Only the successful case publishes "ok"; cancel, timeout and error all publish the same
        // cancel text.
        const std::string end = std::string(c.value) == "0" ? ok(0) : kCancel;
        EXPECT_EQ(sent, (std::vector<std::string>{kStart, end})) << "case " << i;
        EXPECT_FALSE(pin.state->active) << "case " << i;
        // The pad ended the entry by itself, so it gets no cancel call although a cancel
        // notification may have gone out.
        EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 0) << "case " << i;
    }
}

// A failing pad call ends with "return -10" but publishes nothing until the dialog stops the field.
TEST_F(PinInputTest, FailingCallPublishesOnlyAtStop)
{
    queue({{0, 2, 1, 0}, {-4, 2, 1, 0}});
    qortest::PinFieldHarness pin;
    // With the default the harness would stop the field right after the action, and the state
    // between the two could not be seen.
    pin.stop_on_action = false;
    pin.draw();
    pin.advance(400);
    EXPECT_EQ(pin.actions, std::vector<std::string>{"return -10"});
    EXPECT_EQ(pin.state->value, "error");
    EXPECT_TRUE(pin.state->active);
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, confirmed(1)}));
    // The entry is still active here, yet no poll is renewed: the pad's count stays at 2.
    pin.advance(2000);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 2);
    EXPECT_EQ(sent.size(), 2u);

    // The stop both publishes the cancel and cancels the entry on the pad, as the pad never
    // reported an end.
    pin.state->stop();
    EXPECT_EQ(sent.back(), kCancel);
    EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
    EXPECT_FALSE(pin.state->active);
}

TEST_F(PinInputTest, BypassSettings)
{
    struct Case {
        int bypass;
        std::vector<Answer> answers;
        int polls;
        std::vector<std::string> want;
        int begins;
    };
    // Statuses 6 and 10 both report a bypass. In the second case the bypass at one digit gives
    // cancel and a new start, the drop from 1 to 0 digits is published as confirmed(0), and the
    // bypass at zero digits then ends the entry: four polls, two begins.
    const Case cases[] = {
        // 1001: bypass before a digit ends the entry
        {1001, {{0, 6, 0, 0}}, 1, {kStart, kBypass}, 1},
        // 1001: after a digit the entry starts again, and the next bypass is taken
        {1001,
         {{0, 2, 1, 0}, {0, 6, 1, 0}, {0, 2, 0, 0}, {0, 10, 0, 0}},
         4,
         {kStart, confirmed(1), kCancel, kStart, confirmed(0), kBypass},
         2},
        // 0 and 500: bypass at any time
        {0, {{0, 2, 2, 0}, {0, 6, 2, 0}}, 2, {kStart, confirmed(2), kBypass}, 1},
        {500, {{0, 2, 2, 0}, {0, 10, 2, 0}}, 2, {kStart, confirmed(2), kBypass}, 1},
        {500, {{0, 6, 0, 0}}, 1, {kStart, kBypass}, 1},
        // 2000: the first bypass is refused, the next one taken
        {2000, {{0, 6, 0, 0}, {0, 6, 0, 0}}, 2, {kStart, kCancel, kStart, kBypass}, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        sent.clear();
        qorgui::pinpad_stub::reset();
        queue(c.answers);
        qorgui::PinSettings settings;
        settings.bypass = c.bypass;
        qortest::PinFieldHarness pin(settings);
        pin.draw();
        // One poll falls due every 200 ms, and a restarted entry keeps that pace: four polls take
        // 800 ms.
        pin.advance(200 * c.polls);
        EXPECT_EQ(pin.state->value, "bypass") << "case " << i;
        EXPECT_EQ(pin.actions, std::vector<std::string>{"return 0"}) << "case " << i;
        EXPECT_EQ(sent, c.want) << "case " << i;
        EXPECT_EQ(qorgui::pinpad_stub::record().begins, c.begins) << "case " << i;
        EXPECT_EQ(qorgui::pinpad_stub::record().polls, c.polls) << "case " << i;
    }
}

TEST_F(PinInputTest, MaximumDigitsForThePad)
{
    struct Case {
        int maxlength;
        int pad;
    };
    // The results match taking the low byte of maxlength and then capping it at 12: 256 gives 0,
    // 260 gives 4, and -1 gives 255 and so 12.
    const Case cases[] = {{20, 12}, {256, 0}, {12, 12}, {4, 4}, {260, 4}, {-1, 12}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::pinpad_stub::reset();
        qorgui::PinSettings settings;
        settings.max_digits = cases[i].maxlength;
        qortest::PinFieldHarness pin(settings);
        // Neither a draw nor a poll has happened yet: the limit reaches the pad when the state is
        // built.
        EXPECT_EQ(qorgui::pinpad_stub::record().max_digits, cases[i].pad) << "case " << i;
    }
}

TEST_F(PinInputTest, MasksStopAtThirteen)
{
    struct Case {
        uint16_t mask_char;
        int digits;
        std::string shown;
    };
    // Only the shown text is capped: 20 digits show 13 masks while the value stays "20".
    const Case cases[] = {
        {'*', 20, std::string(13, '*')},
        {'*', 13, std::string(13, '*')},
        {'#', 2, "##"},
        {0x2022, 14,
         [] {
             // The bullet is longer than one char, so the string is built by repetition; the limit
             // of 13 counts characters, not bytes.
             std::string s;
             for (int i = 0; i < 13; ++i)
                 s += "\u2022";
             return s;
         }()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::pinpad_stub::reset();
        queue({{0, 2, cases[i].digits, 0}});
        qorgui::PinSettings settings;
        settings.mask_char = cases[i].mask_char;
        qortest::PinFieldHarness pin(settings);
        pin.draw();
        pin.advance(200);
        EXPECT_EQ(pin.text, cases[i].shown) << "case " << i;
        EXPECT_EQ(pin.state->value, std::to_string(cases[i].digits)) << "case " << i;
    }
}

// A field that is not drawn waits; a navigator field polls at once and every 0.03 s.
TEST_F(PinInputTest, PollTimes)
{
    {
        qortest::PinFieldHarness pin;
        pin.advance(1000);
        // The timer keeps renewing every 200 ms while the field waits to be drawn, but the pad is
        // not asked and no start is published.
        EXPECT_EQ(pin.polls, 5);
        EXPECT_EQ(qorgui::pinpad_stub::record().polls, 0);
        EXPECT_TRUE(sent.empty());
        pin.draw();
        pin.advance(200);
        EXPECT_EQ(qorgui::pinpad_stub::record().polls, 1);
        EXPECT_EQ(pin.clock.next_due_ms(), 200);
    }
    // Destroying the first harness cancelled its active entry, and that notification and the pad's
    // counters must not leak into the second half.
    qorgui::pinpad_stub::reset();
    sent.clear();
    qorgui::PinSettings settings;
    // This field is never drawn, and its first poll at 200 ms reaches the pad all the same.
    settings.navigator = true;
    qortest::PinFieldHarness pin(settings);
    pin.advance(199);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 0);
    pin.advance(1);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 1);
    EXPECT_EQ(sent, std::vector<std::string>{kStart});
    EXPECT_EQ(pin.clock.next_due_ms(), 30);
    pin.advance(300);
    // One poll at 200 ms and then 300 / 30 = 10 more make 11.
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 11);
}

// A field whose widget or a parent is hidden ends its entry with "return -8".
TEST_F(PinInputTest, HiddenField)
{
    queue({{0, 2, 1, 0}});
    qortest::PinFieldHarness pin;
    pin.draw();
    pin.advance(200);
    // Visibility is read at the next poll, which ends the entry without asking the pad again: the
    // pad's count stays at 1 and the harness's reaches 2.
    pin.visible = false;
    pin.advance(200);
    EXPECT_EQ(pin.actions, std::vector<std::string>{"return -8"});
    EXPECT_EQ(pin.state->value, "error");
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, confirmed(1), kCancel}));
    // The pad still had the entry open, so it has to be told to cancel.
    EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 1);
    pin.advance(1000);
    EXPECT_EQ(pin.polls, 2);
}

// The pad's key codes in progress notifications.
TEST_F(PinInputTest, KeyCodes)
{
    struct Case {
        int key;
        std::string want; // "" for no notification
        bool beep;
    };
    // A "selected" notification carries no digit count, and codes 0xD0 and 0xDF give it without a
    // key name. Code 0x35 confirms the count without a key name, and 0xF9 only beeps.
    const Case cases[] = {
        {13, confirmed(1, "enter"), false},
        {0xDE, R"({"key":"enter","state":"selected"})", false},
        {0xD2, R"({"key":"cancel","state":"selected"})", false},
        {0xD3, R"({"key":"clear","state":"selected"})", false},
        {0xD1, R"({"key":"digit","state":"selected"})", false},
        {0xD0, R"({"state":"selected"})", false},
        {0xDF, R"({"state":"selected"})", false},
        {27, confirmed(1, "cancel"), false},
        {8, confirmed(1, "clear"), false},
        {0x35, confirmed(1, ""), false},
        {0xF9, "", true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        sent.clear();
        qorgui::pinpad_stub::reset();
        // the digit count stays 1: only the key code makes the poll publish
        queue({{0, 2, 1, 0}, {0, 2, 1, cases[i].key}});
        qortest::PinFieldHarness pin;
        pin.draw();
        pin.advance(400);
        std::vector<std::string> want = {kStart, confirmed(1)};
        if (!cases[i].want.empty())
            want.push_back(cases[i].want);
        EXPECT_EQ(sent, want) << "case " << i;
        EXPECT_EQ(pin.beeps, cases[i].beep ? 1 : 0) << "case " << i;
        // The first poll counts for its new digit and the second for its key code, even where that
        // code publishes nothing.
        EXPECT_EQ(pin.key_activities, 2) << "case " << i;
        EXPECT_EQ(pin.backspaces, 0) << "case " << i;
    }
}

// The clear key on an empty PIN goes to the dialog as BackSpace; with digits present it does not.
TEST_F(PinInputTest, BackSpaceOnEmptyPin)
{
    // Key code 8 comes first with no digits and later with one, so only the first may become a
    // BackSpace.
    queue({{0, 2, 0, 8}, {0, 2, 1, 0}, {0, 2, 1, 8}});
    qortest::PinFieldHarness pin;
    pin.draw();
    pin.advance(200);
    EXPECT_EQ(pin.backspaces, 1);
    // While the key is being sent the field declines it, so it reaches the dialog; once sending is
    // over key_event_result() is 1 again.
    EXPECT_EQ(pin.declined_backspaces, 1);
    EXPECT_EQ(pin.key_activities, 0);
    EXPECT_EQ(pin.state->key_event_result(), 1);
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, confirmed(0, "clear")}));
    // The poll was resumed after the key and has armed the next one.
    EXPECT_EQ(pin.clock.next_due_ms(), 200);
    pin.advance(400);
    EXPECT_EQ(pin.backspaces, 1);
    EXPECT_EQ(sent.back(), confirmed(1, "clear"));
}

// The dialog takes the BackSpace as a back key and deletes itself: the poll ends at once and
// nothing polls afterwards.
TEST_F(PinInputTest, BackSpaceDeletingTheDialog)
{
    queue({{0, 2, 0, 8}});
    qortest::PinFieldHarness pin;
    // This runs in the middle of the harness's apply(), which must not touch the state afterwards.
    pin.on_backspace = [&pin] { pin.state.reset(); };
    pin.draw();
    pin.advance(200);
    EXPECT_EQ(pin.backspaces, 1);
    EXPECT_EQ(pin.state, nullptr);
    // the entry was active: going away cancels it
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, kCancel}));
    EXPECT_EQ(pin.clock.pending(), 0);
    pin.advance(5000);
    EXPECT_EQ(pin.polls, 1);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 1);
}

// The back key's action stops the field without deleting it: no renewal, no new entry.
TEST_F(PinInputTest, BackSpaceStoppingTheDialog)
{
    queue({{0, 2, 0, 8}});
    qortest::PinFieldHarness pin;
    // The state survives here, so the harness does resume the poll, and a stopped field must then
    // neither publish nor arm the timer.
    pin.on_backspace = [&pin] { pin.state->stop(); };
    pin.draw();
    pin.advance(200);
    EXPECT_TRUE(pin.state->stopped);
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, kCancel}));
    EXPECT_EQ(pin.clock.pending(), 0);
    pin.advance(5000);
    EXPECT_EQ(qorgui::pinpad_stub::record().begins, 1);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, 1);
}

TEST_F(PinInputTest, StopAndDestructionCancelTheEntry)
{
    {
        qortest::PinFieldHarness pin;
        pin.draw();
        // No answers are queued: both polls leave the entry running and publish nothing beyond the
        // start.
        pin.advance(400);
        pin.state->stop();
        EXPECT_EQ(sent, (std::vector<std::string>{kStart, kCancel}));
        // a stopped field starts nothing, even when a poll still comes
        EXPECT_FALSE(pin.state->poll(true).fire_callback);
        pin.advance(1000);
        EXPECT_EQ(qorgui::pinpad_stub::record().polls, 2);
        EXPECT_EQ(qorgui::pinpad_stub::record().begins, 1);
        EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
    }
    sent.clear();
    qorgui::pinpad_stub::reset();
    {
        qortest::PinFieldHarness pin;
        pin.draw();
        pin.advance(200);
    }
    // Checked after the closing brace, where the harness is destroyed: destruction alone cancels
    // an active entry, just as stop() does.
    EXPECT_EQ(sent, (std::vector<std::string>{kStart, kCancel}));
    EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
}

// The log has counts and key codes only.
TEST_F(PinInputTest, LogLines)
{
    qortest::TempDir dir;
    // Declared after the directory that holds its file, so the capture is closed before the
    // directory goes.
    qortest::LogCapture log(dir.path() + "/log");
    // The first answer raises the count from 0 to 3, hence "value=3 oldval=0"; the second is a
    // failing call, which logs its result instead of a status.
    queue({{0, 2, 3, 0x35}, {-2, 0, 0, 0}});
    qortest::PinFieldHarness pin;
    pin.draw();
    pin.advance(400);
    const std::string text = log.text();
    EXPECT_EQ(log.count("kpd_GetPINResponse() r=0 status=2 digits=3 encPinBlock[0]=0x35\n"), 1) << text;
    EXPECT_EQ(log.count("value=3 oldval=0\n"), 1) << text;
    EXPECT_EQ(log.count("kpd_GetPINResponse() failed with -2!\n"), 1) << text;
    // As many tags as line ends: each line carries the "pininput" tag.
    EXPECT_EQ(log.count("|pininput:"), log.count("\n")) << text;
}

} // namespace
