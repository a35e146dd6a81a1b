// The Value Editor and the console on the screen: the editor made once by the menu and shown again
// with its rows, the priority box both ways through the merge of a dialog's test data, Clear and
// Close by the pointer; the console's line breaking as its display lays it out, Clear and Close,
// text from another thread.
#include "tools_x11_support.h"

#include "../ask_recorder.h"
#include "support/fresh_process.h"
#include "support/gui/gui_test_support.h"
#include "viewer/tools/console.h"
#include "viewer/tools/map_edit.h"
#include "viewer/tools/value_editor.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Display.H>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;

// The centre of a child widget of a window.
std::pair<int, int> centre(const Fl_Widget& w)
{
    return {w.x() + w.w() / 2, w.y() + w.h() / 2};
}

bool click_on(Fl_Window& window, const Fl_Widget& w)
{
    const auto [x, y] = centre(w);
    return toolstest::click(window, x, y);
}

Fl_Widget* button(Fl_Window& window, const char* label)
{
    for (int i = 0; i < window.children(); ++i)
        if (window.child(i)->label() && std::string(window.child(i)->label()) == label)
            return window.child(i);
    return nullptr;
}

TEST(ValueEditorX11, MadeOnceShownAgainWithItsRowsAndThePriorityBothWays)
{
    // the editor is made once per process
    if (!qortest::freshProcess())
        return;
    toolstest::EventCounter counter;
    qortest::AskRecorder ask;
    set_viewer_ask(&ask);
    EXPECT_EQ(value_editor(), nullptr);
    EXPECT_TRUE(dat_values_have_priority()); // no editor: the test data wins
    Values region{{"amount", "1,00"}, {"name", "Bob"}};
    EXPECT_FALSE(take_editor_values(region));

    ValueEditor& editor = open_value_editor(region);
    ASSERT_EQ(value_editor(), &editor);
    ASSERT_TRUE(qortest::show_and_wait(*editor.window));
    EXPECT_STREQ(editor.window->label(), "Value Editor");
    EXPECT_EQ(editor.window->w(), 320);
    EXPECT_EQ(editor.priority->value(), 0);
    EXPECT_EQ(editor.table->rows(), 3);

    // a value typed by hand survives a dialog's test data while the box is clear
    Fl_Window& window = *editor.window;
    ASSERT_TRUE(
        toolstest::click(window, toolstest::cell_x(*editor.table, 1), toolstest::cell_y(*editor.table, 1)));
    ASSERT_TRUE(toolstest::keys(window, "ctrl+a"));
    ASSERT_TRUE(toolstest::type(window, "Alice"));
    EXPECT_FALSE(dat_values_have_priority());
    Values dat{{"name", "Carol"}, {"extra", "(<(1)>)"}};
    merge_dat_values(region, dat);
    EXPECT_EQ(region, (Values{{"amount", "1,00"}, {"extra", "[1]"}, {"name", "Alice"}}));
    Values shown;
    take_editor_values(shown);
    EXPECT_EQ(shown, region);

    // checked by the pointer: the test data wins
    ASSERT_TRUE(click_on(window, *editor.priority));
    EXPECT_EQ(editor.priority->value(), 1);
    EXPECT_TRUE(dat_values_have_priority());
    merge_dat_values(region, dat);
    EXPECT_EQ(region.at("name"), "Carol");
    take_editor_values(shown);
    EXPECT_EQ(shown.at("name"), "Carol");

    // cleared again, but the window closed: the test data wins too
    ASSERT_TRUE(click_on(window, *editor.priority));
    EXPECT_EQ(editor.priority->value(), 0);
    show_editor_values({{"name", "Dave"}});
    ASSERT_TRUE(click_on(window, *button(window, "Close")));
    EXPECT_FALSE(editor.window->shown());
    EXPECT_TRUE(dat_values_have_priority());
    merge_dat_values(region, dat);
    EXPECT_EQ(region, (Values{{"extra", "[1]"}, {"name", "Carol"}}));

    // the second menu choice shows the same editor with its rows, not the region's values
    Values before;
    take_editor_values(before);
    ValueEditor& again = open_value_editor({{"other", "x"}});
    EXPECT_EQ(&again, &editor);
    ASSERT_TRUE(qortest::show_and_wait(*again.window));
    Values after;
    take_editor_values(after);
    EXPECT_EQ(after, before);

    // Clear leaves one empty row; the region takes it at its next read
    ASSERT_TRUE(click_on(window, *button(window, "Clear")));
    EXPECT_EQ(editor.table->rows(), 1);
    EXPECT_TRUE(take_editor_values(region));
    EXPECT_TRUE(region.empty());
    // no test values: the table is not reloaded
    merge_dat_values(region, {});
    EXPECT_EQ(editor.table->rows(), 1);
    EXPECT_TRUE(ask.shown.empty());
    set_viewer_ask(nullptr);
}

std::vector<size_t> line_lengths(const std::string& text)
{
    std::vector<size_t> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line.size());
    return out;
}

std::string buffer_text(Console& c)
{
    char* raw = c.buffer.text();
    std::string out = raw;
    free(raw);
    return out;
}

TEST(ConsoleX11, LongLinesBreakAfter254CharactersAsTheDisplayShowsThem)
{
    // the console is made once per process
    if (!qortest::freshProcess())
        return;
    toolstest::EventCounter counter;
    EXPECT_EQ(console(), nullptr);
    console_append("dropped: no console yet");
    Console& c = open_console();
    ASSERT_EQ(console(), &c);
    ASSERT_TRUE(qortest::show_and_wait(*c.window));
    EXPECT_STREQ(c.window->label(), "Console");
    EXPECT_EQ(buffer_text(c), "");

    console_append(std::string(600, 'x').c_str());
    EXPECT_EQ(line_lengths(buffer_text(c)), (std::vector<size_t>{254, 254, 92}));
    ASSERT_TRUE(qortest::redraw_and_wait(*c.window));
    // the display lays them out as three lines, one below the other at the left edge
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(c.display->position_to_xy(0, &x0, &y0));
    ASSERT_TRUE(c.display->position_to_xy(255, &x1, &y1));
    ASSERT_TRUE(c.display->position_to_xy(510, &x2, &y2));
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(x2, x0);
    EXPECT_GT(y1, y0);
    EXPECT_EQ(y2 - y1, y1 - y0);
    EXPECT_EQ(c.display->count_lines(0, c.buffer.length(), false), 2);

    // Clear empties it; the count starts afresh
    ASSERT_TRUE(click_on(*c.window, *button(*c.window, "Clear")));
    EXPECT_EQ(buffer_text(c), "");
    console_append((std::string(254, 'y') + "\n").c_str());
    console_append("a");
    console_append("b");
    console_append("\n");
    EXPECT_EQ(buffer_text(c), std::string(254, 'y') + "\nab\n");

    // closed: the text still arrives, also from another thread under the toolkit's lock
    ASSERT_TRUE(click_on(*c.window, *button(*c.window, "Close")));
    EXPECT_FALSE(c.window->shown());
    Fl::lock();
    std::thread script([] { console_append("from a script"); });
    EXPECT_TRUE(
        qortest::wait_until([&] { return buffer_text(c).find("from a script") != std::string::npos; }));
    script.join();
    Fl::unlock();
    console_append("c");
    EXPECT_EQ(buffer_text(c), std::string(254, 'y') + "\nab\nfrom a scriptc");
    EXPECT_EQ(&open_console(), &c);
    EXPECT_TRUE(c.window->shown());
}

} // namespace
