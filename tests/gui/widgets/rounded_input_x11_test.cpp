// The rounded text field's events (ctest label x11: the toolkit's focus needs a display): the
// password reveal on the manual clock, Enter and its callback, one error tone per refused event,
// injected keys past the key map, the digit-run limit, focus and access keys, the hand-off of a
// drag, and callbacks or focus changes that delete the field's window (ASan). Events are handed to
// the field's handle directly, with the toolkit's event fields set as it sets them.
#include "support/gui/gui_test_support.h"

#include "gui/widgets/digit_run.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/key_injection.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/rounded_button.h"
#include "gui/widgets/rounded_input.h"
#include "gui/widgets/sound_sink.h"
#include "recording_pane.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qorgui::ManualClock;
using qorgui::RoundedInput;

// Records the tones it is asked for.
class ToneRecorder : public qorgui::SoundSink {
public:
    void tone(int hz, int ms) override { tones.push_back(std::to_string(hz) + "/" + std::to_string(ms)); }
    void play_file(const std::string&) override {}
    std::vector<std::string> tones;
};

// Counts its refreshes and the focus hooks.
class TestInput : public RoundedInput {
public:
    using RoundedInput::RoundedInput;
    void refresh() override { ++refreshes; }
    void focus_in() override { ++focus_ins; }
    void focus_out() override { ++focus_outs; }
    int refreshes = 0, focus_ins = 0, focus_outs = 0;
};

using Pane = qortest::RecordingPane;

int send_key(Fl_Widget& w, int key, const std::string& text = std::string(), int state = 0,
             int event = FL_KEYBOARD)
{
    EventDriver::set_key(key, text, state);
    Fl::e_number = event;
    return w.handle(event);
}

int send_pointer(Fl_Widget& w, int event, int x, int y)
{
    EventDriver::set_position(nullptr, x, y);
    Fl::e_number = event;
    return w.handle(event);
}

void count_call(Fl_Widget*, void* data)
{
    ++*static_cast<int*>(data);
}

// A window with a pane holding a field at (100, 100, 200, 40), on the manual clock, with the tones
// recorded.
class RoundedInputTest : public ::testing::Test {
protected:
    RoundedInputTest() : window(400, 300), pane(0, 0, 400, 300), field(100, 100, 200, 40)
    {
        pane.end();
        window.end();
        previous_sink = qorgui::install_sound_sink(&recorder);
        qorgui::consecutive_digit_keys = 0;
    }
    ~RoundedInputTest() override
    {
        clock.advance(10000);
        Fl::pushed(nullptr);
        Fl::focus(nullptr);
        qorgui::install_sound_sink(previous_sink);
        qorgui::key_injection_active = false;
    }
    // The whole line as the field draws it.
    std::string shown() { return field.display_lines().whole; }

    ManualClock clock;
    ToneRecorder recorder;
    qorgui::SoundSink* previous_sink;
    Fl_Window window;
    Pane pane;
    TestInput field;
    int calls = 0;
};

TEST_F(RoundedInputTest, PasswordRevealLastsItsTimeOrEndsAtANonCharacterKeyOrThePointer)
{
    struct Case {
        const char* name;
        int after_ms; // when the ender comes
        char ender; // 0 none, 'L' the Left key, 'E' Escape, 'P' press, 'R' release, 'D' drag, 'c' a character
        const char* want_at_ender;
    } cases[] = {
        {"the clock", 0, 0, nullptr},
        {"Left", 500, 'L', "**"},
        {"Escape", 10, 'E', "**"},
        {"press", 999, 'P', "**"},
        {"release", 300, 'R', "**"},
        {"drag", 300, 'D', "**"},
        {"another character starts again", 600, 'c', "**c"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        field.input_mode = RoundedInput::MODE_PASSWORD;
        field.reveal_ms = 1000;
        field.clear_value();
        ASSERT_EQ(send_key(field, 'a', "a"), 1);
        ASSERT_EQ(send_key(field, 'b', "b"), 1) << c.name;
        EXPECT_EQ(shown(), "*b") << c.name;
        EXPECT_EQ(clock.pending(), 1u) << c.name;
        if (c.ender == 0) {
            clock.advance(999);
            EXPECT_EQ(shown(), "*b") << c.name;
            const int before = field.refreshes;
            EXPECT_EQ(clock.advance(1), 1) << c.name;
            EXPECT_EQ(shown(), "**") << c.name;
            EXPECT_GT(field.refreshes, before) << c.name;
            continue;
        }
        clock.advance(c.after_ms);
        EXPECT_EQ(shown(), "*b") << c.name;
        switch (c.ender) {
        case 'L':
            EXPECT_EQ(send_key(field, FL_Left), 1);
            send_key(field, FL_End);
            break;
        case 'E':
            EXPECT_EQ(send_key(field, FL_Escape), 0);
            break;
        case 'P':
            field.append_only = true; // the press keeps the caret at the end
            EXPECT_EQ(send_pointer(field, FL_PUSH, 150, 120), 1);
            field.append_only = false;
            break;
        case 'R':
            EXPECT_EQ(send_pointer(field, FL_RELEASE, 150, 120), 1);
            break;
        case 'D':
            EXPECT_EQ(send_pointer(field, FL_DRAG, 151, 120), 1);
            break;
        case 'c':
            EXPECT_EQ(send_key(field, 'c', "c"), 1);
            EXPECT_EQ(shown(), "**c") << c.name;
            clock.advance(999);
            EXPECT_EQ(shown(), "**c") << c.name;
            clock.advance(1);
            EXPECT_EQ(shown(), "***") << c.name;
            continue;
        }
        // ended at once, and the timer is gone with it
        EXPECT_EQ(shown(), c.want_at_ender) << c.name;
        EXPECT_EQ(clock.pending(), 0u) << c.name;
        EXPECT_FALSE(field.reveal_last) << c.name;
    }
}

TEST_F(RoundedInputTest, EnterCallsBackOnlyWithACallbackOfItsOwn)
{
    field.set_value("abc");
    // the toolkit's default callback is no callback: the dialog may act on the key
    EXPECT_EQ(send_key(field, FL_Enter), 0);
    EXPECT_EQ(Fl::readqueue(), nullptr);
    field.callback(static_cast<Fl_Callback*>(nullptr));
    EXPECT_EQ(send_key(field, FL_KP_Enter), 0);
    // an action given later connects it
    field.callback(count_call, &calls);
    EXPECT_EQ(send_key(field, FL_Enter), 1);
    EXPECT_EQ(send_key(field, FL_KP_Enter), 1);
    EXPECT_EQ(calls, 2);
    field.input_mode = RoundedInput::MODE_NUMBER;
    EXPECT_EQ(send_key(field, FL_Enter), 1);
    EXPECT_EQ(calls, 3);
    // a read-only field takes nothing
    field.read_only = true;
    EXPECT_EQ(send_key(field, FL_Enter), 0);
    EXPECT_EQ(send_key(field, '1', "1"), 0);
    EXPECT_EQ(send_pointer(field, FL_PUSH, 150, 120), 0);
    EXPECT_EQ(field.handle(FL_FOCUS), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(field.value(), "abc");
}

TEST_F(RoundedInputTest, RefusedInputBeepsOncePerEvent)
{
    struct Case {
        const char* name;
        RoundedInput::Mode mode;
        int max_length;
        const char* allowed;
        bool beeps;
        const char* text;
        const char* event_text;
        int want_tones;
        const char* want_value;
    } cases[] = {
        {"full field", RoundedInput::MODE_TEXT, 3, "", true, "abc", "d", 1, "abc"},
        {"three refused characters in one event", RoundedInput::MODE_TEXT, 0, "0123456789", true, "", "abc",
         1, ""},
        {"some refused", RoundedInput::MODE_TEXT, 0, "0123456789", true, "", "1a2", 1, "12"},
        {"letters in an amount", RoundedInput::MODE_NUMBER, 0, "", true, "", "x1y", 1, "1"},
        {"digits beyond the length", RoundedInput::MODE_NUMBER, 3, "", true, "123", "45", 1, "123"},
        {"taken", RoundedInput::MODE_TEXT, 0, "", true, "", "ab", 0, "ab"},
        {"refused without the tone", RoundedInput::MODE_TEXT, 3, "", false, "abc", "d", 0, "abc"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        field.input_mode = c.mode;
        field.max_length = c.max_length;
        field.set_keymap("", c.allowed);
        field.beep_on_error = c.beeps;
        field.set_value(c.text);
        recorder.tones.clear();
        EXPECT_EQ(send_key(field, static_cast<unsigned char>(c.event_text[0]), c.event_text), 1) << c.name;
        EXPECT_EQ(field.value(), c.want_value) << c.name;
        EXPECT_EQ(recorder.tones.size(), static_cast<std::size_t>(c.want_tones)) << c.name;
        for (const std::string& tone : recorder.tones)
            EXPECT_EQ(tone, "880/100") << c.name;
    }
}

TEST_F(RoundedInputTest, InjectedKeysBypassTheKeyMap)
{
    field.set_keymap("2=abc\nmode=alpha 35", "");
    EXPECT_EQ(send_key(field, '2', "2"), 1);
    EXPECT_EQ(field.value(), "a");
    qorgui::key_injection_active = true;
    EXPECT_EQ(send_key(field, '2', "2"), 1);
    EXPECT_EQ(field.value(), "a2");
    // the mode key made up by a command does nothing
    EXPECT_EQ(send_key(field, '#', "#"), 1);
    EXPECT_EQ(field.value(), "a2");
    qorgui::key_injection_active = false;
    EXPECT_EQ(send_key(field, '2', "2"), 1);
    EXPECT_EQ(send_key(field, '#', "#"), 1);
    EXPECT_EQ(field.value(), "a2b");
    // a key with Ctrl held is no character
    EXPECT_EQ(send_key(field, 'x', "\x18", FL_CTRL), 0);
    EXPECT_EQ(field.value(), "a2b");
}

TEST_F(RoundedInputTest, DigitRunLimitSwallowsTheFourthDigitInARow)
{
    field.digit_limit = 1;
    for (const char* digit : {"1", "2", "3", "4", "5"})
        EXPECT_EQ(send_key(field, digit[0], digit), 1) << digit;
    EXPECT_EQ(field.value(), "123");
    EXPECT_EQ(qorgui::consecutive_digit_keys, qorgui::kMaxDigitRun);
    // a letter is taken and leaves the run; keypad digits are other keys
    EXPECT_EQ(send_key(field, 'a', "a"), 1);
    EXPECT_EQ(send_key(field, FL_KP + '7', "7"), 1);
    EXPECT_EQ(send_key(field, '6', "6"), 1);
    EXPECT_EQ(field.value(), "123a7");
    // a field without the limit ends the run, with any key
    TestInput other(100, 200, 100, 30);
    EXPECT_EQ(send_key(other, FL_Left), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 0);
    EXPECT_EQ(send_key(field, '6', "6"), 1);
    EXPECT_EQ(field.value(), "123a76");
    // the run is one for the process: a limited button counts the field's digits
    qorgui::RoundedButton button(10, 10, 50, 30, "Go");
    button.digit_limit = 1;
    button.shortcut = '9';
    EXPECT_EQ(send_key(field, '7', "7"), 1);
    EXPECT_EQ(qorgui::consecutive_digit_keys, 2);
    EXPECT_EQ(send_key(button, '9', "9", 0, FL_SHORTCUT), 1);
    EXPECT_EQ(send_key(field, '8', "8"), 1);
    EXPECT_EQ(field.value(), "123a767");
}

TEST_F(RoundedInputTest, FocusFromPressFocusEventsAndAccessKeys)
{
    field.set_value("abcdef");
    EXPECT_EQ(send_pointer(field, FL_PUSH, 105, 120), 1);
    EXPECT_EQ(Fl::focus(), &field);
    EXPECT_EQ(field.focus_ins, 1);
    EXPECT_EQ(field.push_x, 105);
    EXPECT_EQ(field.push_y, 120);
    // a press in a focused field calls no hook again
    EXPECT_EQ(send_pointer(field, FL_PUSH, 106, 120), 1);
    EXPECT_EQ(field.focus_ins, 1);
    EXPECT_EQ(field.handle(FL_UNFOCUS), 1);
    EXPECT_EQ(field.focus_outs, 1);
    EXPECT_EQ(field.handle(FL_FOCUS), 1);
    EXPECT_EQ(field.focus_ins, 2);
    Fl::focus(nullptr);
    // the access key, then the label's underlined character
    field.shortcut = FL_ALT + 'n';
    EXPECT_EQ(send_key(field, 'm', "m", FL_ALT, FL_SHORTCUT), 0);
    EXPECT_EQ(send_key(field, 'n', "n", FL_ALT, FL_SHORTCUT), 1);
    EXPECT_EQ(Fl::focus(), &field);
    EXPECT_EQ(field.focus_ins, 3);
    EXPECT_EQ(send_key(field, 'n', "n", FL_ALT, FL_SHORTCUT), 1);
    EXPECT_EQ(field.focus_ins, 3);
    Fl::focus(nullptr);
    field.shortcut = 0;
    field.label("&Name");
    // the character as written (the toolkit offers a lower-case key again in upper case)
    EXPECT_EQ(send_key(field, 'x', "x", 0, FL_SHORTCUT), 0);
    EXPECT_EQ(send_key(field, 'n', "N", 0, FL_SHORTCUT), 1);
    EXPECT_EQ(Fl::focus(), &field);
    EXPECT_EQ(field.value(), "abcdef");
}

TEST_F(RoundedInputTest, FarDragIsHandedToTheScrollingParent)
{
    struct Case {
        int dx, dy;
        bool scrolls;
        int want_offers; // presses the pane sees: itself, then again through the window
        bool want_handed;
    } cases[] = {{24, 0, true, 0, false},  {25, 0, true, 1, true},  {0, -25, true, 1, true},
                 {18, 18, true, 0, false}, {19, 19, true, 1, true}, {25, 0, false, 2, false}};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        pane.scrolls = c.scrolls;
        pane.pushes.clear();
        field.set_value("abcdef");
        Fl::pushed(&field);
        EXPECT_EQ(send_pointer(field, FL_PUSH, 200, 120), 1) << "case " << i;
        const int cursor = field.cursor;
        const int refreshes = field.refreshes;
        EXPECT_EQ(send_pointer(field, FL_DRAG, 200 + c.dx, 120 + c.dy), 1) << "case " << i;
        EXPECT_EQ(Fl::pushed() == &pane, c.want_handed) << "case " << i;
        // at the position of the press
        EXPECT_EQ(pane.pushes, std::vector<std::string>(static_cast<std::size_t>(c.want_offers), "200,120"))
            << "case " << i;
        // the field's look and caret stay; the event position is back
        EXPECT_EQ(field.cursor, cursor) << "case " << i;
        EXPECT_EQ(field.refreshes, refreshes) << "case " << i;
        EXPECT_FALSE(field.handing_off) << "case " << i;
        EXPECT_EQ(Fl::event_x(), 200 + c.dx) << "case " << i;
        send_pointer(field, FL_RELEASE, 200 + c.dx, 120 + c.dy);
        Fl::pushed(nullptr);
    }
}

TEST_F(RoundedInputTest, SettersRefreshAndKeepTheirRules)
{
    int before = field.refreshes;
    field.max_length = 4;
    EXPECT_TRUE(field.set_value("12345"));
    EXPECT_EQ(field.value(), "1234");
    EXPECT_FALSE(field.set_value("1234"));
    EXPECT_GT(field.refreshes, before);
    before = field.refreshes;
    field.set_mask("**-**", 3);
    EXPECT_EQ(field.max_length, 3);
    EXPECT_EQ(field.value(), "123");
    EXPECT_GT(field.refreshes, before);
    before = field.refreshes;
    field.move_cursor(1);
    EXPECT_EQ(field.cursor, 1);
    EXPECT_GT(field.refreshes, before);
    EXPECT_TRUE(field.clear_value());
    field.input_mode = RoundedInput::MODE_NUMBER;
    EXPECT_EQ(field.value(), "0");
}

// A field whose focus hook runs an action, as a subclass may: the hook runs once the toolkit's
// focus change is over. (No widget may delete its window from its own FL_UNFOCUS handling: the
// toolkit walks that widget's parents afterwards, and none of the product's widgets acts there.)
class FocusActing : public RoundedInput {
public:
    using RoundedInput::RoundedInput;
    void focus_in() override
    {
        if (on_focus)
            on_focus();
    }
    std::function<void()> on_focus;
};

void delete_window(Fl_Widget*, void* window)
{
    delete static_cast<Fl_Window*>(window);
}

// Callbacks and focus hooks that delete the window holding the field, as a dialog's action replaces
// the dialog: the field returns 1 at once and touches nothing of itself (ASan would report it).
TEST(RoundedInputDeletionTest, ActionsThatDeleteTheWindowEndTheEvent)
{
    ManualClock clock;
    ToneRecorder recorder;
    qorgui::SoundSink* previous = qorgui::install_sound_sink(&recorder);
    struct Case {
        const char* name;
        char how; // 'E' Enter, 'K' keypad Enter, 'N' Enter in an amount, 'P' press, 'S' access key
    } cases[] = {{"Enter", 'E'},
                 {"keypad Enter", 'K'},
                 {"Enter in an amount", 'N'},
                 {"press", 'P'},
                 {"access key", 'S'}};
    for (const Case& c : cases) {
        auto* window = new Fl_Window(300, 200);
        auto* other = new Fl_Box(0, 0, 10, 10);
        auto* field = new FocusActing(10, 50, 200, 40);
        window->end();
        field->callback(delete_window, window);
        field->beep_on_error = true;
        field->input_mode = c.how == 'N' ? RoundedInput::MODE_NUMBER : RoundedInput::MODE_PASSWORD;
        field->reveal_ms = 1000;
        field->max_length = 3;
        field->set_value("12");
        if (c.how == 'P' || c.how == 'S') {
            // the press and the access key take the focus from another widget of the window
            Fl::focus(other);
            field->on_focus = [window] { delete window; };
            field->shortcut = 'q';
        }
        Fl_Widget_Tracker tracker(field);
        int result = 0;
        switch (c.how) {
        case 'E':
        case 'N':
            result = send_key(*field, FL_Enter);
            break;
        case 'K':
            result = send_key(*field, FL_KP_Enter);
            break;
        case 'P':
            result = send_pointer(*field, FL_PUSH, 20, 60);
            break;
        case 'S':
            result = send_key(*field, 'q', "q", 0, FL_SHORTCUT);
            break;
        }
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_TRUE(tracker.deleted()) << c.name;
        clock.advance(2000);
        Fl::focus(nullptr);
    }
    // a field deleted while its password is shown leaves no timer behind
    {
        auto* window = new Fl_Window(300, 200);
        auto* field = new RoundedInput(10, 50, 200, 40);
        window->end();
        field->input_mode = RoundedInput::MODE_PASSWORD;
        field->reveal_ms = 1000;
        field->take_focus();
        EXPECT_EQ(send_key(*field, 'a', "a"), 1);
        EXPECT_EQ(clock.pending(), 1u);
        delete window;
        EXPECT_EQ(clock.pending(), 0u);
        EXPECT_EQ(Fl::focus(), nullptr);
        EXPECT_EQ(clock.advance(2000), 0);
    }
    EXPECT_TRUE(recorder.tones.empty());
    qorgui::install_sound_sink(previous);
}

} // namespace
