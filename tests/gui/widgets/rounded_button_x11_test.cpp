// The rounded button's events (ctest label x11: the toolkit's focus needs a display): press, drag
// and release with the `when` flags, immediate buttons, the hand-off of a drag to a scrolling
// parent, keyboard activation on the manual clock, the digit-run limit, and callbacks that delete
// the button's window (ASan). Events are handed to the widgets' handle directly; the routing
// through the toolkit is checked in rounded_x11_test.cpp.
#include "gui/widgets/digit_run.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/rounded_button.h"
#include "recording_pane.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "support/gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qorgui::ManualClock;
using qorgui::RoundedButton;

// Counts the look changes it is asked to show.
class TestButton : public RoundedButton {
public:
    using RoundedButton::RoundedButton;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

using Pane = qortest::RecordingPane;

// The event being sent, for the callback log ('P' press, 'D' drag, 'R' release, 'K' key, 'S' shortcut).
char current_step = '?';

// Records the step and the pressed look at the moment of the callback: "P1 R0".
void record_call(Fl_Widget* w, void* data)
{
    auto* log = static_cast<std::string*>(data);
    *log += std::string(log->empty() ? "" : " ") + current_step +
            char('0' + static_cast<RoundedButton*>(w)->value);
}

int send_pointer(Fl_Widget& w, char step, int x, int y)
{
    static const int events[] = {FL_PUSH, FL_DRAG, FL_RELEASE};
    const int event = events[step == 'P' ? 0 : step == 'D' ? 1 : 2];
    current_step = step;
    EventDriver::set_position(nullptr, x, y);
    Fl::e_number = event;
    return w.handle(event);
}

int send_key(Fl_Widget& w, int event, int key, int state = 0)
{
    current_step = event == FL_SHORTCUT ? 'S' : 'K';
    const char text[2] = {static_cast<char>(key < 128 ? key : 0), '\0'};
    EventDriver::set_key(key, text, state);
    Fl::e_number = event;
    return w.handle(event);
}

// A window with a pane holding one button at (100, 100, 100, 40), on the manual clock.
class RoundedButtonTest : public ::testing::Test {
protected:
    RoundedButtonTest() : window(400, 300), pane(0, 0, 400, 300), button(100, 100, 100, 40, "Go")
    {
        pane.end();
        window.end();
        button.callback(record_call, &calls);
        qorgui::consecutive_digit_keys = 0;
    }
    ~RoundedButtonTest() override
    {
        clock.advance(1000);
        Fl::pushed(nullptr);
        Fl::focus(nullptr);
    }

    ManualClock clock;
    Fl_Window window;
    Pane pane;
    TestButton button;
    std::string calls;
};

struct Step {
    char kind; // 'P', 'D' or 'R'
    int x, y;
};

TEST_F(RoundedButtonTest, PointerTable)
{
    struct Case {
        const char* name;
        int when;
        bool immediate;
        bool parent_scrolls;
        std::vector<Step> steps;
        const char* want_calls;
        bool want_handed;
    } cases[] = {
        {"press and release", FL_WHEN_RELEASE, false, true, {{'P', 120, 120}, {'R', 120, 120}}, "R0", false},
        {"drag 20 right, release over the button",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 120, 120}, {'D', 140, 120}, {'R', 140, 120}},
         "R0",
         false},
        {"drag out, release outside",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'R', 205, 135}},
         "",
         false},
        {"drag out and back",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'D', 199, 139}, {'R', 199, 139}},
         "R0",
         false},
        {"when changed",
         FL_WHEN_CHANGED,
         false,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'D', 196, 135}, {'R', 196, 135}},
         "P1 D0 D1 R0",
         false},
        {"when not changed: released outside",
         FL_WHEN_NOT_CHANGED,
         false,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'R', 205, 135}},
         "R0",
         false},
        {"when not changed: released inside",
         FL_WHEN_NOT_CHANGED,
         false,
         true,
         {{'P', 120, 120}, {'R', 120, 120}},
         "",
         false},
        {"when changed and on release",
         FL_WHEN_CHANGED | FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 120, 120}, {'R', 120, 120}},
         "P1 R0 R0",
         false},
        {"immediate: on press only",
         FL_WHEN_RELEASE,
         true,
         true,
         {{'P', 120, 120}, {'R', 120, 120}},
         "P0",
         false},
        {"immediate, released outside",
         FL_WHEN_RELEASE,
         true,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'R', 205, 135}},
         "P0",
         false},
        {"immediate and when changed",
         FL_WHEN_CHANGED,
         true,
         true,
         {{'P', 120, 120}, {'R', 120, 120}},
         "P0 P1",
         false},
        {"24 straight: kept",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 120, 120}, {'D', 144, 120}, {'R', 144, 120}},
         "R0",
         false},
        {"25 straight: handed to the scrolling parent",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 120, 120}, {'D', 145, 120}},
         "",
         true},
        {"25 left", FL_WHEN_RELEASE, false, true, {{'P', 180, 120}, {'D', 155, 120}}, "", true},
        {"25 up", FL_WHEN_RELEASE, false, true, {{'P', 150, 135}, {'D', 150, 110}}, "", true},
        {"18 diagonal: kept",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 120, 105}, {'D', 138, 123}, {'R', 138, 123}},
         "R0",
         false},
        {"19 diagonal: handed", FL_WHEN_RELEASE, false, true, {{'P', 120, 105}, {'D', 139, 124}}, "", true},
        {"19 diagonal the other way",
         FL_WHEN_RELEASE,
         false,
         true,
         {{'P', 180, 105}, {'D', 161, 124}},
         "",
         true},
        {"handed after leaving the button",
         FL_WHEN_CHANGED,
         false,
         true,
         {{'P', 195, 135}, {'D', 205, 135}, {'D', 225, 135}},
         "P1 D0",
         true},
        {"25 straight, no parent scrolls: the press goes on",
         FL_WHEN_RELEASE,
         false,
         false,
         {{'P', 120, 120}, {'D', 145, 120}, {'R', 145, 120}},
         "R0",
         false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.name);
        calls.clear();
        pane.pushes.clear();
        pane.scrolls = c.parent_scrolls;
        button.when(c.when);
        button.immediate = c.immediate;
        Fl::pushed(&button);
        const int refreshes = button.refreshes;
        for (const Step& s : c.steps)
            EXPECT_EQ(send_pointer(button, s.kind, s.x, s.y), 1) << s.kind;
        const Step& last = c.steps.back();
        EXPECT_EQ(calls, c.want_calls);
        EXPECT_FALSE(button.handing_off);
        // the event position is the drag's again after a hand-off
        EXPECT_EQ(Fl::event_x(), last.x);
        EXPECT_EQ(Fl::event_y(), last.y);
        if (c.want_handed) {
            EXPECT_EQ(Fl::pushed(), &pane);
            // the parent saw the press where the button was pressed
            ASSERT_FALSE(pane.pushes.empty());
            EXPECT_EQ(pane.pushes.front(), std::to_string(c.steps[0].x) + "," + std::to_string(c.steps[0].y));
            // the look came back, and the press and release times are void
            EXPECT_EQ(button.value, 0);
            EXPECT_GT(button.refreshes, refreshes);
            EXPECT_EQ(button.push_time_ms, 0);
            EXPECT_EQ(button.release_time_ms, 0);
        } else {
            EXPECT_EQ(Fl::pushed(), &button);
            EXPECT_EQ(button.value, 0);
            // a hand-off that no parent took voids the press time all the same
            EXPECT_EQ(button.push_time_ms & 1, c.parent_scrolls ? 1 : 0);
            if (last.kind == 'R') {
                EXPECT_EQ(button.release_time_ms & 1, 1);
            }
        }
        EXPECT_EQ(button.old_value, 0);
    }
}

TEST_F(RoundedButtonTest, PressAndReleaseTimesAndPosition)
{
    EXPECT_EQ(button.release_x, -1);
    EXPECT_EQ(button.release_y, -1);
    send_pointer(button, 'P', 110, 105);
    EXPECT_EQ(button.push_time_ms, qorgui::now_ms() | 1);
    EXPECT_EQ(button.release_time_ms, 0);
    EXPECT_EQ(button.push_x, 110);
    EXPECT_EQ(button.push_y, 105);
    EXPECT_EQ(button.value, 1);
    clock.advance(750);
    send_pointer(button, 'R', 112, 107);
    EXPECT_EQ(button.release_time_ms, qorgui::now_ms() | 1);
    EXPECT_EQ(qorgui::elapsed_ms(button.release_time_ms, button.push_time_ms), 750);
    EXPECT_EQ(button.release_x, 12);
    EXPECT_EQ(button.release_y, 7);
    // a release outside keeps the last position inside; the edges are outside
    const int outside[][2] = {{200, 120}, {99, 120}, {150, 140}, {150, 99}};
    for (const auto& p : outside) {
        send_pointer(button, 'P', 110, 105);
        send_pointer(button, 'R', p[0], p[1]);
        EXPECT_EQ(button.release_x, 12) << p[0] << "," << p[1];
        EXPECT_EQ(button.release_y, 7) << p[0] << "," << p[1];
    }
    send_pointer(button, 'P', 110, 105);
    send_pointer(button, 'R', 199, 139);
    EXPECT_EQ(button.release_x, 99);
    EXPECT_EQ(button.release_y, 39);
}

TEST_F(RoundedButtonTest, HandoffWalksUpToTheFirstParentThatTakesThePress)
{
    // button in an inner group that does not scroll, inside the pane that does
    window.begin();
    Pane outer(0, 0, 400, 300);
    Pane inner(50, 50, 300, 200);
    TestButton b(100, 100, 100, 40);
    inner.end();
    outer.end();
    window.end();
    inner.scrolls = false;
    b.callback(record_call, &calls);
    send_pointer(b, 'P', 120, 120);
    send_pointer(b, 'D', 120, 145);
    EXPECT_EQ(Fl::pushed(), &outer);
    EXPECT_EQ(inner.pushes, std::vector<std::string>{"120,120"});
    EXPECT_EQ(outer.pushes, std::vector<std::string>{"120,120"});
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(calls, "");
}

TEST_F(RoundedButtonTest, EnterLeaveAndFocus)
{
    EXPECT_EQ(button.handle(FL_ENTER), 1);
    EXPECT_EQ(button.handle(FL_LEAVE), 1);
    int before = button.refreshes;
    EXPECT_EQ(button.handle(FL_FOCUS), 1);
    EXPECT_EQ(button.handle(FL_UNFOCUS), 1);
    EXPECT_EQ(button.refreshes, before + 2);
    Fl::visible_focus(0);
    before = button.refreshes;
    EXPECT_EQ(button.handle(FL_FOCUS), 0);
    EXPECT_EQ(button.handle(FL_UNFOCUS), 0);
    EXPECT_EQ(button.refreshes, before);
    // without visible focus a press does not take the focus
    send_pointer(button, 'P', 120, 120);
    send_pointer(button, 'R', 120, 120);
    EXPECT_EQ(Fl::focus(), nullptr);
    Fl::visible_focus(1);
    send_pointer(button, 'P', 120, 120);
    EXPECT_EQ(Fl::focus(), &button);
    send_pointer(button, 'R', 120, 120);
    EXPECT_EQ(button.handle(FL_MOVE), 0);
    EXPECT_EQ(button.handle(FL_KEYUP), 0);
}

TEST_F(RoundedButtonTest, SpaceShowsThePressedLookForFifteenHundredths)
{
    Fl::focus(&button);
    const int before = button.refreshes;
    EXPECT_EQ(send_key(button, FL_KEYBOARD, ' '), 1);
    EXPECT_EQ(calls, "K1");
    EXPECT_EQ(button.value, 1);
    EXPECT_EQ(button.old_value, 1);
    EXPECT_GT(button.refreshes, before);
    ASSERT_NE(RoundedButton::release_tracker, nullptr);
    EXPECT_EQ(RoundedButton::release_tracker->widget(), &button);
    clock.advance(149);
    EXPECT_EQ(button.value, 1);
    clock.advance(1);
    EXPECT_EQ(button.value, 0);
    EXPECT_EQ(button.old_value, 0);
    EXPECT_EQ(RoundedButton::release_tracker, nullptr);
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_EQ(calls, "K1");
}

TEST_F(RoundedButtonTest, SpaceIsRefusedWithModifiersOrWithoutFocus)
{
    struct Case {
        int key, state;
        bool focused;
    } cases[] = {
        {' ', FL_CTRL, true}, {' ', FL_SHIFT, true}, {' ', FL_ALT, true}, {' ', FL_META, true},
        {' ', 0, false},      {FL_Enter, 0, true},   {'a', 0, true},      {' ', FL_CTRL | FL_SHIFT, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Fl::focus(cases[i].focused ? &button : nullptr);
        EXPECT_EQ(send_key(button, FL_KEYBOARD, cases[i].key, cases[i].state), 0) << "case " << i;
        EXPECT_EQ(button.value, 0) << "case " << i;
        EXPECT_EQ(RoundedButton::release_tracker, nullptr) << "case " << i;
    }
    EXPECT_EQ(calls, "");
    // Caps Lock and Num Lock are no modifiers here
    Fl::focus(&button);
    EXPECT_EQ(send_key(button, FL_KEYBOARD, ' ', FL_CAPS_LOCK | FL_NUM_LOCK), 1);
    EXPECT_EQ(calls, "K1");
}

TEST_F(RoundedButtonTest, ASecondActivationEndsTheFirstLook)
{
    window.begin();
    TestButton second(100, 200, 100, 40);
    window.end();
    second.shortcut = 'x';
    second.callback(record_call, &calls);
    Fl::focus(&button);
    send_key(button, FL_KEYBOARD, ' ');
    clock.advance(100);
    EXPECT_EQ(send_key(window, FL_SHORTCUT, 'x'), 1);
    // the shortcut went to the second button through the window
    EXPECT_EQ(calls, "K1 S1");
    EXPECT_EQ(button.value, 0);
    EXPECT_EQ(second.value, 1);
    EXPECT_EQ(RoundedButton::release_tracker->widget(), &second);
    EXPECT_EQ(clock.pending(), 1u);
    // the second look lasts its own 0.15 s
    clock.advance(149);
    EXPECT_EQ(second.value, 1);
    clock.advance(1);
    EXPECT_EQ(second.value, 0);
    EXPECT_EQ(RoundedButton::release_tracker, nullptr);
    // activating the same button again restarts its look
    send_key(second, FL_SHORTCUT, 'x');
    clock.advance(100);
    send_key(second, FL_SHORTCUT, 'x');
    clock.advance(100);
    EXPECT_EQ(second.value, 1);
    clock.advance(50);
    EXPECT_EQ(second.value, 0);
}

TEST_F(RoundedButtonTest, PressDuringTheKeyboardLook)
{
    // the keyboard look counts as the look before the press: a press inside shows the normal
    // look; released before the look ends it fires, released after it nothing fires
    Fl::focus(&button);
    send_key(button, FL_KEYBOARD, ' ');
    send_pointer(button, 'P', 120, 120);
    EXPECT_EQ(button.value, 0);
    send_pointer(button, 'R', 120, 120);
    EXPECT_EQ(button.value, 1);
    EXPECT_EQ(calls, "K1 R1");
    clock.advance(150);
    EXPECT_EQ(button.value, 0);

    calls.clear();
    send_key(button, FL_KEYBOARD, ' ');
    send_pointer(button, 'P', 120, 120);
    clock.advance(150);
    send_pointer(button, 'R', 120, 120);
    EXPECT_EQ(button.value, 0);
    EXPECT_EQ(calls, "K1");
}

TEST_F(RoundedButtonTest, ShortcutsByKeyAndByLabel)
{
    // the underlined character of the label, as it is written (the toolkit's routing offers a
    // lower-case key again in upper case)
    button.copy_label("&Go");
    EXPECT_EQ(send_key(button, FL_SHORTCUT, 'G'), 1);
    EXPECT_EQ(send_key(button, FL_SHORTCUT, 'O'), 0);
    button.shortcut = FL_F + 2;
    EXPECT_EQ(send_key(button, FL_SHORTCUT, 'g'), 0);
    EXPECT_EQ(send_key(button, FL_SHORTCUT, FL_F + 2), 1);
    EXPECT_EQ(send_key(button, FL_SHORTCUT, FL_F + 2, FL_CTRL), 0);
    // an accepted shortcut takes the focus
    EXPECT_EQ(Fl::focus(), &button);
    EXPECT_EQ(calls, "S1 S1");
}

TEST_F(RoundedButtonTest, DigitRunLimit)
{
    // four limited buttons with the shortcuts 1, 2, 3 and 4 in one window, a fifth in another
    // window: the count is one for the process
    std::string log;
    std::vector<std::unique_ptr<TestButton>> buttons;
    window.begin();
    for (int i = 0; i < 4; ++i) {
        buttons.emplace_back(new TestButton(10 + 50 * i, 10, 40, 40));
        buttons.back()->shortcut = '1' + i;
        buttons.back()->digit_limit = 1;
        buttons.back()->callback(record_call, &log);
    }
    window.end();
    Fl_Window other(100, 100);
    TestButton far(10, 10, 40, 40);
    other.end();
    far.shortcut = '5';
    far.digit_limit = 1;
    far.callback(record_call, &log);

    struct Case {
        const char* name;
        int event; // FL_SHORTCUT to the window, or a reset event for reset_digit_run
        int key;
        int want_result; // of the shortcut
        int want_count;
        bool want_call;
    } cases[] = {
        {"1", FL_SHORTCUT, '1', 1, 1, true},
        {"2", FL_SHORTCUT, '2', 1, 2, true},
        {"3", FL_SHORTCUT, '3', 1, 3, true},
        {"4 is swallowed", FL_SHORTCUT, '4', 1, 3, false},
        {"1 is swallowed too", FL_SHORTCUT, '1', 1, 3, false},
        {"the key-up of a digit keeps the run", FL_KEYUP, '5', 0, 3, false},
        {"a keypad digit is no digit", FL_KEYUP, FL_KP + '5', 0, 0, false},
        {"after the reset", FL_SHORTCUT, '4', 1, 1, true},
        {"another window", -1, '5', 1, 2, true},
        {"a pointer press resets", FL_PUSH, 0, 0, 0, false},
        {"4", FL_SHORTCUT, '4', 1, 1, true},
        {"a drag resets", FL_DRAG, 0, 0, 0, false},
        {"1", FL_SHORTCUT, '1', 1, 1, true},
        {"2", FL_SHORTCUT, '2', 1, 2, true},
        {"3", FL_SHORTCUT, '3', 1, 3, true},
        {"a key-down does not reset", FL_KEYDOWN, 'a', 0, 3, false},
        {"a release resets", FL_RELEASE, 0, 0, 0, false},
        {"no button's key", FL_SHORTCUT, '9', 0, 0, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        log.clear();
        if (c.event == FL_SHORTCUT || c.event == -1) {
            EXPECT_EQ(send_key(c.event == -1 ? static_cast<Fl_Widget&>(other) : window, FL_SHORTCUT, c.key),
                      c.want_result)
                << "case " << i << ": " << c.name;
        } else {
            qorgui::reset_digit_run(c.event, c.key);
        }
        EXPECT_EQ(qorgui::consecutive_digit_keys, c.want_count) << "case " << i << ": " << c.name;
        EXPECT_EQ(!log.empty(), c.want_call) << "case " << i << ": " << c.name;
        clock.advance(200);
    }
}

TEST_F(RoundedButtonTest, DigitRunOfUnlimitedAndNonDigitKeys)
{
    button.digit_limit = 1;
    button.shortcut = 'a';
    qorgui::consecutive_digit_keys = 2;
    // a non-digit key in a limited button leaves the count
    EXPECT_EQ(send_key(button, FL_SHORTCUT, 'a'), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 2);
    // so does the space bar there
    Fl::focus(&button);
    EXPECT_EQ(send_key(button, FL_KEYBOARD, ' '), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 2);
    // an unlimited button resets it on its keys, digit or not
    button.digit_limit = 0;
    EXPECT_EQ(send_key(button, FL_KEYBOARD, ' '), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 0);
    qorgui::consecutive_digit_keys = 3;
    button.shortcut = '7';
    EXPECT_EQ(send_key(button, FL_SHORTCUT, '7'), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 0);
    EXPECT_EQ(calls, "S1 K1 K1 S1");
}

// Deletes the window it is given (as a dialog's callback deletes the dialog).
void delete_window(Fl_Widget*, void* window)
{
    delete static_cast<Fl_Window*>(window);
}

// Deletes its window when the callback runs during the given step.
struct Deleter {
    Fl_Window* window;
    char on_step;
};

void delete_on_step(Fl_Widget*, void* data)
{
    auto* d = static_cast<Deleter*>(data);
    if (current_step == d->on_step)
        delete d->window;
}

// Under AddressSanitizer: every route that runs a callback stops touching the button once the
// callback deleted it with its window.
TEST(RoundedButtonDeletionTest, CallbacksThatDeleteTheDialog)
{
    ManualClock clock;
    struct Case {
        const char* name;
        int when;
        bool immediate;
        std::vector<Step> steps; // the callback deletes the window during the last one
        int key;                 // after the steps: a space (FL_KEYBOARD) or shortcut key
    } cases[] = {
        {"immediate press", FL_WHEN_RELEASE, true, {{'P', 120, 120}}, 0},
        {"immediate press when changed", FL_WHEN_CHANGED, true, {{'P', 120, 120}}, 0},
        {"press when changed", FL_WHEN_CHANGED, false, {{'P', 120, 120}}, 0},
        {"drag back in when changed", FL_WHEN_CHANGED, false, {{'P', 205, 135}, {'D', 195, 135}}, 0},
        {"release", FL_WHEN_RELEASE, false, {{'P', 120, 120}, {'R', 120, 120}}, 0},
        {"release when changed",
         FL_WHEN_CHANGED | FL_WHEN_RELEASE,
         false,
         {{'P', 120, 120}, {'R', 120, 120}},
         0},
        {"release when not changed",
         FL_WHEN_NOT_CHANGED,
         false,
         {{'P', 195, 135}, {'D', 205, 135}, {'R', 205, 135}},
         0},
        {"space", FL_WHEN_RELEASE, false, {}, ' '},
        {"space while pressed by the pointer", FL_WHEN_RELEASE, false, {{'P', 120, 120}}, ' '},
        {"shortcut", FL_WHEN_RELEASE, false, {}, 'x'},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.name);
        auto* window = new Fl_Window(400, 300);
        auto* group = new Fl_Group(0, 0, 400, 300);
        auto* button = new RoundedButton(100, 100, 100, 40);
        group->end();
        window->end();
        button->when(c.when);
        button->immediate = c.immediate;
        button->shortcut = 'x';
        Deleter deleter{window, c.key == ' ' ? 'K' : c.key ? 'S' : c.steps.back().kind};
        button->callback(delete_on_step, &deleter);
        Fl_Widget_Tracker alive(button);
        int result = 0;
        for (const Step& s : c.steps) {
            ASSERT_TRUE(alive.exists());
            result = send_pointer(*button, s.kind, s.x, s.y);
        }
        if (c.key) {
            ASSERT_TRUE(alive.exists());
            Fl::focus(button);
            result = send_key(*button, c.key == ' ' ? FL_KEYBOARD : FL_SHORTCUT, c.key);
        }
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(alive.deleted());
        if (alive.exists())
            delete window;
        Fl::pushed(nullptr);
        // a pending end of the pressed look finds its button gone
        clock.advance(200);
        EXPECT_EQ(RoundedButton::release_tracker, nullptr);
    }
}

TEST(RoundedButtonDeletionTest, SecondActivationBeforeTheFirstLookEnds)
{
    // the first button's callback deletes its dialog while its pressed look is shown; a second
    // activation within the 0.15 s ends that look, whose button is gone
    ManualClock clock;
    auto* first = new Fl_Window(200, 100);
    auto* a = new RoundedButton(10, 10, 80, 30);
    first->end();
    a->callback(delete_window, first);
    Fl::focus(a);
    EXPECT_EQ(send_key(*a, FL_KEYBOARD, ' '), 1);
    ASSERT_NE(RoundedButton::release_tracker, nullptr);
    EXPECT_EQ(RoundedButton::release_tracker->widget(), nullptr);
    clock.advance(100);

    auto* second = new Fl_Window(200, 100);
    auto* b = new RoundedButton(10, 10, 80, 30);
    second->end();
    b->shortcut = 'b';
    b->callback(delete_window, second);
    Fl_Widget_Tracker b_alive(b);
    EXPECT_EQ(send_key(*b, FL_SHORTCUT, 'b'), 1);
    EXPECT_TRUE(b_alive.deleted());
    EXPECT_EQ(clock.pending(), 1u);
    clock.advance(200);
    EXPECT_EQ(RoundedButton::release_tracker, nullptr);
    EXPECT_EQ(clock.pending(), 0u);
}

// A parent whose press handling deletes the window (an action run by the press).
class DeletingPane : public Fl_Group {
public:
    DeletingPane(int x, int y, int w, int h, Fl_Window* window) : Fl_Group(x, y, w, h), window_(window) {}
    int handle(int event) override
    {
        if (event == FL_PUSH && Fl::event_x() == 120) {
            delete window_;
            return 1;
        }
        return Fl_Group::handle(event);
    }

private:
    Fl_Window* window_;
};

TEST(RoundedButtonDeletionTest, HandoffToAParentThatDeletesTheDialog)
{
    ManualClock clock;
    auto* window = new Fl_Window(400, 300);
    auto* pane = new DeletingPane(0, 0, 400, 300, window);
    auto* button = new RoundedButton(100, 100, 100, 40);
    pane->end();
    window->end();
    Fl_Widget_Tracker alive(button);
    EXPECT_EQ(send_pointer(*button, 'P', 120, 120), 1);
    EXPECT_EQ(send_pointer(*button, 'D', 150, 120), 1);
    EXPECT_TRUE(alive.deleted());
    EXPECT_EQ(Fl::event_x(), 150);
    Fl::pushed(nullptr);
}

} // namespace
