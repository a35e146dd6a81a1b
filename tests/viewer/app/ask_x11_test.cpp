/*
 * Puts real question boxes on the X display and answers them as a user would. A call that asks
 * blocks until its box is gone, so each test first hands when_shown a callback that will act on
 * the open box, and only then makes the call. The later tests reach the same box through the
 * loading of the settings and the opening of the debug log.
 */
#include "common/base/ini_file.h"
#include "gui/widgets/event_driver.h"
#include "support/gui/gui_test_support.h"
#include "viewer/app/fltk_ask.h"
#include "viewer/files/debug_log_file.h"
#include "viewer/files/viewer_settings.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

// The box's buttons from left to right.
std::vector<Fl_Button*> buttonsOf(Fl_Window* box)
{
    std::vector<Fl_Button*> out;
    for (int i = 0; i < box->children(); ++i)
        if (auto* button = dynamic_cast<Fl_Button*>(box->child(i)))
            out.push_back(button);
    return out;
}

// Presses and releases in the middle of the widget. FLTK counts widget positions from the
// enclosing window, which is the box the driver works on, so they need no conversion.
void click(Fl_Window* box, Fl_Widget* widget)
{
    qorgui::EventDriver driver(box);
    driver.press(widget->x() + widget->w() / 2, widget->y() + widget->h() / 2);
    driver.release(widget->x() + widget->w() / 2, widget->y() + widget->h() / 2);
}

class FltkAskTest : public ::testing::Test {
protected:
    // FLTK wants its thread support started from the main thread, which the first lock does.
    void SetUp() override { Fl::lock(); }
    FltkAsk ask;
};

TEST_F(FltkAskTest, ButtonsInOrderAndClosedMeansNoAnswer)
{
    std::vector<std::string> labels;
    std::vector<int> xs;
    qortest::when_shown(open_question_box, [&](Fl_Window* box) {
        for (Fl_Button* button : buttonsOf(box)) {
            labels.push_back(button->label());
            xs.push_back(button->x());
        }
        // Index 1 is "No", and choice has to return that same index.
        click(box, buttonsOf(box)[1]);
    });
    EXPECT_EQ(ask.choice("Pick one", {"Yes", "No", "Exit"}), 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Yes", "No", "Exit"}));
    // buttonsOf follows the order of the children, so the places on the screen are compared
    // separately.
    EXPECT_TRUE(xs[0] < xs[1] && xs[1] < xs[2]);
    EXPECT_EQ(open_question_box(), nullptr);

    // the window button
    qortest::when_shown(open_question_box, [](Fl_Window* box) { qortest::send_close_request(fl_xid(box)); });
    EXPECT_EQ(ask.choice("Close me", {"Yes", "No"}), -1);
    // Escape
    qortest::when_shown(open_question_box,
                        [](Fl_Window* box) { qorgui::EventDriver(box).key_down(FL_Escape, "\033"); });
    EXPECT_EQ(ask.choice("Escape me", {"Overwrite", "Append"}), -1);
}

// The settings question on the screen: closing the box keeps what was read ("No"), "Yes" empties
// the file.
TEST_F(FltkAskTest, SettingsQuestion)
{
    qortest::TempDir dir;
    // The third line has no "=", which makes the syntax error; the key before it must survive.
    const std::string broken = "[Config]\ndefault_dir=/keep\nnot a line\n";
    const std::string path = dir.write("panelscope.ini", broken);
    std::string text;
    qortest::when_shown(open_question_box, [&](Fl_Window* box) {
        // The message is found by its text, so its place among the children does not matter.
        for (int i = 0; i < box->children(); ++i)
            if (box->child(i)->label() &&
                std::string(box->child(i)->label()).find("Syntax error") != std::string::npos)
                text = box->child(i)->label();
        qortest::send_close_request(fl_xid(box));
    });
    std::unique_ptr<IniFile> settings = load_viewer_settings(path, ask);
    EXPECT_EQ(text, path + ": Syntax error in line 3\nCreate new configuration?");
    EXPECT_EQ(settings->get("Config", "default_dir", ""), "/keep");
    EXPECT_EQ(qortest::readFile(path), broken);

    qortest::when_shown(open_question_box, [](Fl_Window* box) { click(box, buttonsOf(box)[0]); });
    settings = load_viewer_settings(path, ask);
    EXPECT_EQ(settings->get("Config", "default_dir", ""), "");
    EXPECT_EQ(qortest::readFile(path), "");
}

// Tools/Debug logs on an existing file: closing the question appends.
TEST_F(FltkAskTest, DebugLogQuestionClosedAppends)
{
    qortest::TempDir dir;
    const std::string path = dir.write("log.txt", "old\n");
    qortest::when_shown(open_question_box, [](Fl_Window* box) { qortest::send_close_request(fl_xid(box)); });
    FILE* file = open_debug_log_file(path, ask);
    ASSERT_NE(file, nullptr);
    // Writing shows the mode: a truncated file would hold "new" alone.
    std::fputs("new\n", file);
    std::fclose(file);
    EXPECT_EQ(qortest::readFile(path), "old\nnew\n");
}

} // namespace
