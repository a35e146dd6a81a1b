// The X test harness itself (ctest label x11): windows are drawn before they are read, real key
// presses from xdotool reach a focused input, and the event driver's presses travel FLTK's own
// routing to the pushed widget.
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include "gui/widgets/event_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/names.h>
#include <FL/x.H>

#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qortest::DrawWindow;

TEST(HarnessX11Test, WindowIsDrawnBeforeItIsRead)
{
    DrawWindow window(200, 100, [](DrawWindow& w) {
        fl_color(0, 128, 255);
        fl_rectf(0, 0, w.w(), w.h());
        fl_color(255, 0, 0);
        fl_rectf(150, 50, 50, 50);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    EXPECT_GE(window.draws, 1);
    const qortest::Picture picture = qortest::read_window(window);
    ASSERT_EQ(picture.width(), 200u);
    EXPECT_TRUE(qortest::expect_pixel(picture, 0, 0, 0x0080ff));
    EXPECT_TRUE(qortest::expect_pixel(picture, 149, 99, 0x0080ff));
    EXPECT_TRUE(qortest::expect_pixel(picture, 150, 50, 0xff0000));
    EXPECT_TRUE(qortest::expect_pixel(picture, 199, 99, 0xfe0102, 2));
    EXPECT_FALSE(qortest::expect_pixel(picture, 199, 99, 0xfc0000, 2));
    EXPECT_FALSE(qortest::expect_pixel(picture, 200, 0, 0));

    const int before = window.draws;
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_GT(window.draws, before);
}

TEST(HarnessX11Test, XdotoolTypesIntoTheFocusedInput)
{
    Fl_Double_Window window(300, 60);
    Fl_Input input(10, 10, 280, 30);
    window.end();
    ASSERT_TRUE(qortest::show_and_wait(window));
    input.take_focus();
    const std::string text = "Hello, World 42 (qor) !?";
    const auto r = qortest::runCommand("xdotool windowfocus --sync " + std::to_string(fl_xid(&window)) +
                                       " type --delay 1 -- " + qortest::shellQuote(text));
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(qortest::wait_until([&] { return text == input.value(); })) << "typed: " << input.value();
}

// Records the pointer events it gets and takes them all.
class Pad : public Fl_Widget {
public:
    Pad(int x, int y, int w, int h, const char* name, std::vector<std::string>* log)
        : Fl_Widget(x, y, w, h), name_(name), log_(log)
    {
    }
    void draw() override
    {
        fl_color(FL_GRAY);
        fl_rectf(x(), y(), w(), h());
    }
    int handle(int event) override
    {
        switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
        case FL_MOVE:
            log_->push_back(name_ + ":" + fl_eventnames[event] + "@" + std::to_string(Fl::event_x()) + "," +
                            std::to_string(Fl::event_y()));
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
            log_->push_back(name_ + ":" + fl_eventnames[event]);
            return 1;
        default:
            return 0;
        }
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(HarnessX11Test, DriverPressesReachThePushedWidget)
{
    std::vector<std::string> log;
    Fl_Double_Window window(300, 100);
    Pad left(0, 0, 150, 100, "left", &log);
    Pad right(150, 0, 150, 100, "right", &log);
    Fl_Input input(10, 70, 100, 25);
    window.end();
    ASSERT_TRUE(qortest::show_and_wait(window));
    EventDriver driver(&window);

    EXPECT_NE(driver.press(20, 30), 0);
    EXPECT_EQ(Fl::pushed(), &left);
    EXPECT_TRUE(Fl::event_state(FL_BUTTON1));
    // drags and the release go to the pushed widget, wherever the pointer is
    driver.drag(200, 40);
    driver.release(210, 45);
    EXPECT_EQ(Fl::pushed(), nullptr);
    EXPECT_FALSE(Fl::event_state(FL_BUTTON1));
    // after the release the toolkit finds the widget below the pointer again
    EXPECT_EQ(log, (std::vector<std::string>{"left:FL_PUSH@20,30", "left:FL_DRAG@200,40",
                                             "left:FL_RELEASE@210,45", "right:FL_ENTER"}));

    // moves reach the widget below the pointer
    log.clear();
    driver.move(250, 10);
    EXPECT_EQ(Fl::belowmouse(), &right);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "right:FL_MOVE@250,10");

    // keys reach the focus
    input.take_focus();
    EXPECT_NE(driver.key_down('a', "a"), 0);
    driver.key_up('a', "a");
    EXPECT_NE(driver.key_down('B', "B", FL_SHIFT), 0);
    EXPECT_STREQ(input.value(), "aB");
    EXPECT_TRUE(Fl::event_shift());
    EXPECT_NE(driver.key_down(FL_BackSpace), 0);
    EXPECT_STREQ(input.value(), "a");
}

} // namespace
