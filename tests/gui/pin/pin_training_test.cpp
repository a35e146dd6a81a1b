/*
 * Drives the PIN training state machine with pointer events on a fixed keypad and checks the
 * notifications it sends. A press starts a dwell on the manual clock, a slide to another key
 * selects that key at once, and a second press within 700 ms confirms. The fixture's notifier
 * collects each parameter in sent, while the returned result tells whether the event was taken and
 * whether the cancel action should fire. Time passes only through clock.advance, so the limits can
 * be tested to the millisecond.
 */
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_training_state.h"
#include "gui/pin_timeouts/layer_timeouts.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"
#include "ipc/json.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A keypad of 50 x 50 keys: "1" and "2" in the top row, cancel (27) and a key of code 0 below,
// and a button whose "pinkey" gave -1.
const std::vector<qorgui::PinKey> kKeypad = {
    {0, 0, 50, 50, '1'}, {60, 0, 50, 50, '2'}, {0, 60, 50, 50, 27}, {60, 60, 50, 50, 0}, {120, 0, 50, 50, -1},
};
// Key centres: x = 25 lies in "1" (0 to 50), 85 in "2" (60 to 110) and 145 in the button of code
// -1 (120 to 170). A y of 85 is in the lower row.
constexpr int kKey1X = 25, kKey2X = 85, kTopY = 25, kLowY = 85, kNoKeyX = 145;

class PinTrainingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The notifier captures the fixture, so TearDown has to remove it before sent is
        // destroyed.
        qorgui::set_pin_notifier([this](const std::string& name, const qoripc::JSObject& parameter) {
            EXPECT_EQ(name, qorgui::kPinTrainingNotification);
            sent.push_back(parameter.dump());
        });
        training.monotonic = qorgui::monotonic_now;
    }
    void TearDown() override { qorgui::set_pin_notifier(nullptr); }

    qorgui::TrainingResult press(int x, int y) { return training.handle(FL_PUSH, x, y, kKeypad); }
    qorgui::TrainingResult drag(int x, int y) { return training.handle(FL_DRAG, x, y, kKeypad); }
    qorgui::TrainingResult release(int x, int y) { return training.handle(FL_RELEASE, x, y, kKeypad); }
    // A press and release on the key at (x, y).
    qorgui::TrainingResult tap(int x, int y)
    {
        // The press decides about a double tap, so its result is the one returned; the release
        // only ends the touch.
        const qorgui::TrainingResult result = press(x, y);
        release(x, y);
        return result;
    }

    // The order of these members matters: training is built from dwell, and the clock is in place
    // before both and outlives them.
    qorgui::ManualClock clock;
    qorgui::DwellTimeout dwell;
    qorgui::PinTrainingState training{dwell};
    std::vector<std::string> sent;
};

std::string selected(const std::string& key)
{
    return R"({"key":")" + key + R"(","state":"selected"})";
}

std::string confirmed(const std::string& key)
{
    return R"({"key":")" + key + R"(","state":"confirmed"})";
}

TEST_F(PinTrainingTest, DwellSelects)
{
    EXPECT_EQ(press(kKey1X, kTopY).handled, 1);
    // The dwell is due at exactly 700 ms: nothing at 699, the notification one millisecond later.
    clock.advance(699);
    EXPECT_TRUE(sent.empty());
    clock.advance(1);
    EXPECT_EQ(sent, std::vector<std::string>{selected("1")});
    // the dwell announces without selecting
    EXPECT_EQ(training.selected_key, -1);
    EXPECT_EQ(release(kKey1X, kTopY).handled, 0);
    EXPECT_EQ(training.current_key, -1);
}

TEST_F(PinTrainingTest, LiftedBeforeTheDwell)
{
    press(kKey1X, kTopY);
    clock.advance(600);
    release(kKey1X, kTopY);
    clock.advance(5000);
    EXPECT_TRUE(sent.empty());
    // The release removes the timer itself, rather than leaving it to run out without effect.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(PinTrainingTest, SlideSelectsAndDoubleTapConfirmsTheSelection)
{
    press(kKey1X, kTopY);
    EXPECT_EQ(drag(kKey1X + 5, kTopY).handled, 1); // still on "1": nothing
    drag(kKey2X, kTopY);
    EXPECT_EQ(sent, std::vector<std::string>{selected("2")});
    clock.advance(5000); // the dwell of "1" was dropped
    EXPECT_EQ(sent.size(), 1u);
    release(kKey2X, kTopY);

    // a double tap anywhere on the keypad confirms "2"
    tap(kKey1X, kTopY);
    clock.advance(300);
    const qorgui::TrainingResult second = tap(kKey1X, kTopY);
    // The action depends on the key tapped, here "1", and not on the key confirmed.
    EXPECT_FALSE(second.fire_callback);
    EXPECT_EQ(sent, (std::vector<std::string>{selected("2"), confirmed("2")}));
}

TEST_F(PinTrainingTest, DoubleTapInterval)
{
    struct Case {
        int gap_ms;
        bool confirms;
    };
    // The limit is exclusive: a gap of 699 ms confirms and 700 does not. A gap of 0 is still a
    // double tap.
    const Case cases[] = {{699, true}, {700, false}, {0, true}, {1, true}, {5000, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        sent.clear();
        // A new state for each case keeps the last press of one case from pairing with the first
        // press of the next.
        qorgui::PinTrainingState fresh(dwell);
        fresh.monotonic = qorgui::monotonic_now;
        fresh.handle(FL_PUSH, kKey1X, kTopY, kKeypad);
        fresh.handle(FL_RELEASE, kKey1X, kTopY, kKeypad);
        clock.advance(cases[i].gap_ms);
        fresh.handle(FL_PUSH, kKey1X, kTopY, kKeypad);
        // With too long a gap nothing has been sent, as the release dropped the dwell, so sent
        // must be checked before back().
        const bool confirmedNow = !sent.empty() && sent.back() == confirmed("1");
        EXPECT_EQ(confirmedNow, cases[i].confirms) << "case " << i;
        fresh.handle(FL_RELEASE, kKey1X, kTopY, kKeypad);
        clock.advance(5000);
    }
}

TEST_F(PinTrainingTest, ThirdTapStartsAfresh)
{
    // Taps at 0, 100, 200 and 300 ms: the second confirms and uses up the pair, the third counts
    // as a first tap, and the fourth confirms again. Without that the third would confirm too.
    tap(kKey1X, kTopY);
    clock.advance(100);
    tap(kKey1X, kTopY);
    clock.advance(100);
    tap(kKey1X, kTopY);
    EXPECT_EQ(sent, std::vector<std::string>{confirmed("1")});
    clock.advance(100);
    tap(kKey1X, kTopY);
    EXPECT_EQ(sent, (std::vector<std::string>{confirmed("1"), confirmed("1")}));
}

TEST_F(PinTrainingTest, CancelKeyFiresTheAction)
{
    tap(kKey1X, kLowY);
    clock.advance(200);
    // Nothing was selected by a slide, so the tapped key itself is confirmed.
    qorgui::TrainingResult result = tap(kKey1X, kLowY);
    EXPECT_TRUE(result.fire_callback);
    EXPECT_EQ(sent, std::vector<std::string>{confirmed("cancel")});

    // after sliding onto "2", the same double tap confirms "2" and still fires
    sent.clear();
    // A pause longer than 700 ms keeps the next press from pairing with the tap before it; the
    // same holds for the pause after the slide.
    clock.advance(1000);
    press(kKey1X, kTopY);
    drag(kKey2X, kTopY);
    release(kKey2X, kTopY);
    clock.advance(1000);
    tap(kKey1X, kLowY);
    clock.advance(200);
    result = tap(kKey1X, kLowY);
    EXPECT_TRUE(result.fire_callback);
    EXPECT_EQ(sent, (std::vector<std::string>{selected("2"), confirmed("2")}));
}

TEST_F(PinTrainingTest, KeyZeroHasAnEmptyName)
{
    press(kKey2X, kLowY);
    clock.advance(700);
    EXPECT_EQ(sent, std::vector<std::string>{selected("")});
}

// Presses outside the keys, or on a key of code -1, are taken and do nothing.
TEST_F(PinTrainingTest, PressesOffTheKeys)
{
    // The button of code -1, the gap between the columns (x = 55), a point beyond the keypad and a
    // negative one.
    const int points[][2] = {{kNoKeyX, kTopY}, {55, kTopY}, {300, 300}, {-1, -1}};
    for (const auto& p : points) {
        EXPECT_EQ(press(p[0], p[1]).handled, 1);
        EXPECT_EQ(drag(p[0], p[1]).handled, 1);
        release(p[0], p[1]);
    }
    EXPECT_EQ(training.handle(FL_MOVE, kKey1X, kTopY, kKeypad).handled, 0);
    clock.advance(5000);
    EXPECT_TRUE(sent.empty());
    // Such presses leave no time behind, so they cannot become the first half of a double tap.
    EXPECT_EQ(training.last_push.sec, 0);
    // edges belong to the key
    press(50, 50);
    // The press at (50, 50) is the far corner of "1", whose range of 0 to 50 includes both ends.
    clock.advance(700);
    EXPECT_EQ(sent, std::vector<std::string>{selected("1")});
}

// The keys are read only as the caller hands them over: after a reload the new keypad counts.
TEST_F(PinTrainingTest, KeysAfterAReload)
{
    // Held by pointer so that the old keys can be freed while training lives on; a reference kept
    // to them would then dangle.
    auto old = std::make_unique<std::vector<qorgui::PinKey>>(kKeypad);
    training.handle(FL_PUSH, kKey1X, kTopY, *old);
    training.handle(FL_RELEASE, kKey1X, kTopY, *old);
    old.reset();
    const std::vector<qorgui::PinKey> reloaded = {{0, 0, 50, 50, '7'}};
    // Long enough that the next press starts a dwell instead of completing a double tap.
    clock.advance(1000);
    training.handle(FL_PUSH, kKey1X, kTopY, reloaded);
    clock.advance(700);
    EXPECT_EQ(sent, std::vector<std::string>{selected("7")});
}

TEST(PinTrainingKeyName, Codes)
{
    struct Case {
        int key;
        const char* name;
    };
    const Case cases[] = {{13, "enter"}, {27, "cancel"}, {8, "clear"},     {0, ""},           {'5', "5"},
                          {'*', "*"},    {0x135, "5"},   {0xE4, "\u00e4"}, {0x1E4, "\u00e4"}, {-1, "\u00ff"}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::pin_training_key_name(cases[i].key), cases[i].name) << "case " << i;
}

} // namespace
