// The desktop PIN pad by real keys from xdotool: the polls' statuses and digit counts, Enter on
// an empty field, Cancel and the dialog's cancel, the maximum length, a fresh window per entry,
// its place over the main window; and a whole entry through the PIN field's polling logic with
// every log level on, where the typed characters show up nowhere but in the pad's field.
#include "viewer/tools/pin_pad_window.h"

#include "support/gui/gui_test_support.h"
#include "support/test_support.h"
#include "tools_x11_support.h"

#include "common/base/log.h"
#include "gui/pin/pin_input_state.h"
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_pad.h"
#include "gui/pin/timeout_slot.h"
#include "ipc/json.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// One poll as the PIN field makes it: status, the record's first two bytes, the rest of it zero.
struct Answer {
    int result = -1;
    int status = -1;
    int digits = -1;
    int second = -1;
    bool rest_zero = false;
};

Answer poll()
{
    int status = -1;
    unsigned char info[PIN_PAD_INFO_SIZE] = {};
    Answer a;
    a.result = kpd_GetPINResponse(&status, info);
    a.status = status;
    a.digits = info[0];
    a.second = info[1];
    a.rest_zero = true;
    for (int i = 2; i < PIN_PAD_INFO_SIZE; ++i)
        a.rest_zero = a.rest_zero && info[i] == 0;
    return a;
}

std::string text(const Answer& a)
{
    return std::to_string(a.result) + "/" + std::to_string(a.status) + "/" + std::to_string(a.digits) + "/" +
           std::to_string(a.second) + (a.rest_zero ? "" : "!");
}

// Starts an entry, opens the pad with the first poll and waits until it is on the screen.
struct Entry {
    explicit Entry(int max_digits = 12)
    {
        pin_pad_set_max_digits(max_digits);
        pin_pad_begin();
        first = poll();
        if (pin_pad_window())
            shown = qortest::show_and_wait(*pin_pad_window());
    }
    Fl_Window& window() { return *pin_pad_window(); }
    bool type(const std::string& s) { return toolstest::type(window(), s); }
    bool keys(const std::string& s) { return toolstest::keys(window(), s); }

    toolstest::EventCounter counter;
    Answer first;
    bool shown = false;
};

TEST(PinPadX11, FourCharactersThenEnter)
{
    Entry e;
    ASSERT_TRUE(e.shown);
    EXPECT_EQ(text(e.first), "0/2/0/0");
    Fl_Input* field = pin_pad_input();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->input_type(), FL_SECRET_INPUT);
    EXPECT_STREQ(field->label(), "PIN");
    std::vector<std::string> seen;
    for (const char c : std::string("4711")) {
        ASSERT_TRUE(e.type(std::string(1, c)));
        seen.push_back(text(poll()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0/2/1/0", "0/2/2/0", "0/2/3/0", "0/2/4/0"}));
    ASSERT_TRUE(e.keys("Return"));
    EXPECT_EQ(text(poll()), "0/0/4/0");
    EXPECT_EQ(pin_pad_window(), nullptr);
    EXPECT_EQ(pin_pad_input(), nullptr);
}

TEST(PinPadX11, EnterOnAnEmptyFieldAndKeypadEnter)
{
    Entry e;
    ASSERT_TRUE(e.shown);
    ASSERT_TRUE(e.keys("Return"));
    EXPECT_EQ(text(poll()), "0/0/0/0");
    EXPECT_EQ(pin_pad_window(), nullptr);

    Entry kp;
    ASSERT_TRUE(kp.shown);
    ASSERT_TRUE(kp.type("12"));
    ASSERT_TRUE(kp.keys("KP_Enter"));
    EXPECT_EQ(text(poll()), "0/0/2/0");
}

TEST(PinPadX11, CancelByTheButtonAndByTheDialog)
{
    Entry e;
    ASSERT_TRUE(e.shown);
    ASSERT_TRUE(e.type("123"));
    Fl_Widget* cancel = e.window().child(1);
    ASSERT_STREQ(cancel->label(), "Cancel");
    EXPECT_EQ(cancel->x(), 53);
    EXPECT_EQ(cancel->y(), 35);
    ASSERT_TRUE(toolstest::click(e.window(), cancel->x() + 20, cancel->y() + 10));
    EXPECT_EQ(text(poll()), "0/5/0/0");
    EXPECT_EQ(pin_pad_window(), nullptr);

    Entry d;
    ASSERT_TRUE(d.shown);
    ASSERT_TRUE(d.type("9"));
    pin_pad_cancel();
    EXPECT_EQ(text(poll()), "0/5/0/0");
    EXPECT_EQ(pin_pad_window(), nullptr);
    // a poll after the end opens nothing
    EXPECT_EQ(text(poll()), "0/5/0/0");
    EXPECT_EQ(pin_pad_window(), nullptr);
}

TEST(PinPadX11, TheFieldTakesAtMostTheMaximum)
{
    Entry four(4);
    ASSERT_TRUE(four.shown);
    ASSERT_TRUE(four.type("12345"));
    EXPECT_EQ(pin_pad_input()->size(), 4);
    EXPECT_EQ(text(poll()), "0/2/4/0");
    ASSERT_TRUE(four.keys("Return"));
    EXPECT_EQ(text(poll()), "0/0/4/0");

    // a widget asking for 20 gets 12
    Entry twenty(20);
    ASSERT_TRUE(twenty.shown);
    ASSERT_TRUE(twenty.type("123456789012345"));
    EXPECT_EQ(text(poll()), "0/2/12/0");
    ASSERT_TRUE(twenty.keys("Return"));
    EXPECT_EQ(text(poll()), "0/0/12/0");
}

TEST(PinPadX11, EachEntryGetsAFreshWindowCentredOverTheMainWindow)
{
    Fl_Double_Window main_window(400, 300);
    main_window.end();
    main_window.position(100, 50);
    ASSERT_TRUE(qortest::show_and_wait(main_window));
    pin_pad_set_owner(&main_window);

    Entry first;
    ASSERT_TRUE(first.shown);
    const int cx = main_window.x() + (400 - 150) / 2;
    const int cy = main_window.y() + (300 - 65) / 2;
    EXPECT_EQ(first.window().x(), cx);
    EXPECT_EQ(first.window().y(), cy);
    EXPECT_EQ(first.window().w(), 150);
    EXPECT_EQ(first.window().h(), 65);
    // where the X server has it
    const qortest::ProcessResult geometry =
        qortest::runCommand("xdotool getwindowgeometry " + toolstest::window_id(first.window()));
    EXPECT_NE(geometry.out.find("Position: " + std::to_string(cx) + "," + std::to_string(cy)),
              std::string::npos)
        << geometry.out;
    ASSERT_TRUE(first.type("55"));
    ASSERT_TRUE(first.keys("Return"));
    EXPECT_EQ(text(poll()), "0/0/2/0");

    // the next entry: a new window, an empty field
    Entry second;
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(text(second.first), "0/2/0/0");
    EXPECT_EQ(pin_pad_input()->size(), 0);
    // a new entry while a window is open replaces it
    ASSERT_TRUE(second.type("1"));
    Entry third;
    ASSERT_TRUE(third.shown);
    EXPECT_EQ(pin_pad_input()->size(), 0);
    EXPECT_EQ(text(poll()), "0/2/0/0");

    // the owner gone: centred on the screen
    pin_pad_begin();
    pin_pad_set_owner(nullptr);
    pin_pad_set_owner(&main_window);
    main_window.hide();
    {
        Fl_Double_Window gone(10, 10);
        pin_pad_set_owner(&gone);
    }
    Entry lone;
    ASSERT_TRUE(lone.shown);
    EXPECT_EQ(lone.window().x(), Fl::x() + (Fl::w() - 150) / 2);
    pin_pad_cancel();
    poll();
}

TEST(PinPadX11, ClosingThePadOnlyHidesItUntilEnterCancelOrTheDialog)
{
    Entry e;
    ASSERT_TRUE(e.shown);
    ASSERT_TRUE(e.type("12"));
    ASSERT_TRUE(e.keys("Escape"));
    EXPECT_FALSE(e.window().shown());
    EXPECT_EQ(text(poll()), "0/2/2/0");
    EXPECT_NE(pin_pad_window(), nullptr);
    pin_pad_cancel();
    EXPECT_EQ(text(poll()), "0/5/0/0");
}

TEST(PinPadX11, ThePinDoesNotLeaveThroughTheClipboardOrTheSelection)
{
    toolstest::EventCounter counter;
    Fl_Double_Window other(300, 60);
    Fl_Input target(10, 10, 280, 30);
    other.end();
    other.position(400, 400);
    ASSERT_TRUE(qortest::show_and_wait(other));
    // something known on both before the pad is used
    Fl::copy("before", 6, 1);
    Fl::copy("before", 6, 0);

    Entry e;
    ASSERT_TRUE(e.shown);
    ASSERT_TRUE(e.type("2468"));
    ASSERT_TRUE(e.keys("ctrl+a ctrl+c"));
    // a cut takes the characters out of the field and gives them to no one
    ASSERT_TRUE(e.keys("ctrl+x"));
    EXPECT_EQ(pin_pad_input()->size(), 0);
    ASSERT_TRUE(e.type("2468"));
    ASSERT_TRUE(e.keys("ctrl+a"));
    ASSERT_TRUE(toolstest::click(other, 20, 20));
    ASSERT_TRUE(toolstest::keys(other, "ctrl+v"));
    // the middle button pastes the primary selection
    const int releases = toolstest::EventCounter::button_releases + 1;
    ASSERT_TRUE(toolstest::xdotool(other, "click 2"));
    ASSERT_TRUE(qortest::wait_until([&] { return toolstest::EventCounter::button_releases >= releases; }));
    // the clipboard kept what it had; the selection the pad's field took holds nothing
    EXPECT_STREQ(target.value(), "before");
    pin_pad_cancel();
    poll();
}

// The PIN field's poll timer, run by hand: the test is the toolkit's timer.
class HandTimer : public qorgui::TimeoutSlot {
public:
    void add(double, int) override { ++armed; }
    void remove() override {}
    int armed = 0;
};

TEST(PinPadX11, TypedCharactersReachNoLogAndNoNotification)
{
    toolstest::EventCounter counter;
    qortest::TempDir dir;
    const std::string log_path = dir.path() + "/gui.log";
    FILE* log = std::fopen(log_path.c_str(), "w");
    ASSERT_NE(log, nullptr);
    qorhtml::dbgLogInit();
    qorhtml::dbgLogSetFile(log);
    qorhtml::dbgLogGuiMask = qorhtml::kLogMaskAll;
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGui);
    std::vector<std::string> notes;
    qorgui::set_pin_notifier([&](const std::string& name, const qoripc::JSObject& parameter) {
        notes.push_back(name + " " + parameter.dump());
    });

    const std::string secret = "7395";
    {
        HandTimer timer;
        qorgui::PinSettings settings;
        settings.max_digits = 20;
        qorgui::PinInputState field(settings, timer);
        field.drawn = true;
        qorgui::PinPoll p = field.poll(true);
        ASSERT_NE(pin_pad_window(), nullptr);
        ASSERT_TRUE(qortest::show_and_wait(*pin_pad_window()));
        ASSERT_TRUE(toolstest::type(*pin_pad_window(), secret));
        p = field.poll(true);
        EXPECT_EQ(p.text, "****");
        EXPECT_EQ(field.value, "4");
        ASSERT_TRUE(toolstest::keys(*pin_pad_window(), "Return"));
        p = field.poll(true);
        EXPECT_TRUE(p.fire_callback);
        EXPECT_EQ(p.result_action, nullptr);
        EXPECT_EQ(field.value, "4");
        EXPECT_EQ(pin_pad_window(), nullptr);
        field.stop();
    }
    qorgui::set_pin_notifier(nullptr);
    qorhtml::dbgLogSetFile(stderr);
    qorhtml::dbgLogGuiMask = qorhtml::kLogMaskNone;
    std::fclose(log);

    const std::string logged = qortest::readFile(log_path);
    // the log was on and saw the entry, by its counts only
    EXPECT_NE(logged.find("kpd_GetPINResponse() r=0 status=2 digits=4"), std::string::npos) << logged;
    EXPECT_NE(logged.find("kpd_GetPINResponse() r=0 status=0 digits=4"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
    ASSERT_FALSE(notes.empty());
    for (const std::string& n : notes)
        EXPECT_EQ(n.find(secret), std::string::npos) << n;
    EXPECT_EQ(notes.back(), "EXT_SYS_PINSTATE_NTF {\"digitcnt\":4,\"state\":\"ok\"}");
}

} // namespace
