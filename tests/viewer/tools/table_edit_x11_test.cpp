// The table editors on the screen, driven by real keys and pointer events from xdotool: typing and
// Enter, the navigation keys with their wrap and clamping, erasing a row, duplicates, the move
// cells of MenuEdit and their arrows, and the commit of a pending edit by get, set and clear.
#include "tools_x11_support.h"

#include "../ask_recorder.h"
#include "support/gui/gui_test_support.h"
#include "viewer/tools/map_edit.h"
#include "viewer/tools/menu_edit.h"
#include "viewer/tools/return_edit.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using toolstest::Probe;
using Values = std::map<std::string, std::string>;

// One table in a window on the screen, the recorder as the viewer's boxes.
template <class Table> struct TableWindow {
    explicit TableWindow(int height = 280) : window(360, height + 20), table(10, 10, 340, height)
    {
        window.end();
        set_viewer_ask(&ask);
    }
    ~TableWindow() { set_viewer_ask(nullptr); }
    bool show() { return qortest::show_and_wait(window); }
    bool click(int row, int col) { return toolstest::click(window, table.cx(row, col), table.cy(row, col)); }
    bool keys(const std::string& names) { return toolstest::keys(window, names); }
    bool type(const std::string& text) { return toolstest::type(window, text); }
    // Where the input field is open, "-" when none is shown.
    std::string editing()
    {
        for (int col = 0; col < 3; ++col)
            if (table.model.editable(0, col) && field_shown(col))
                return std::to_string(table.edit_row) + "," + std::to_string(table.edit_col);
        return "-";
    }
    bool field_shown(int col);

    toolstest::EventCounter counter;
    qortest::AskRecorder ask;
    Fl_Double_Window window;
    Probe<Table> table;
};

template <> bool TableWindow<ReturnEdit>::field_shown(int col)
{
    return col == 0 ? table.code_input->visible() : col == 1 && table.url_input->visible();
}
template <> bool TableWindow<MapEdit>::field_shown(int col)
{
    return col < 2 && table.input->visible() && table.edit_col == col;
}
template <> bool TableWindow<MenuEdit>::field_shown(int col)
{
    return col == 1 ? table.text_input->visible() : table.int_input->visible() && table.edit_col == col;
}

std::string codes(const ReturnRows& model)
{
    std::string out;
    for (const ReturnRow& row : model.rows)
        out += "[" + row.code + "=" + row.url + "]";
    return out;
}

std::string names(const MapRows& model)
{
    std::string out;
    for (const MapRow& row : model.rows)
        out += "[" + row.name + "=" + row.value + "]";
    return out;
}

std::string entries(const MenuRows& model)
{
    std::string out;
    for (const MenuRow& row : model.rows)
        out += "[" + row.value + "|" + row.text + "|" + row.options + "]";
    return out;
}

TEST(TableEditX11, TypingAndEnterFillAReturnTable)
{
    TableWindow<ReturnEdit> t;
    ASSERT_TRUE(t.show());
    EXPECT_EQ(t.table.rows(), 1);
    ASSERT_TRUE(t.click(0, 0));
    EXPECT_EQ(t.editing(), "0,0");
    EXPECT_EQ(Fl::focus(), t.table.code_input);

    // "12" and Enter: stored, a new empty row, the field on its key cell
    ASSERT_TRUE(t.type("12"));
    ASSERT_TRUE(t.keys("Return"));
    EXPECT_EQ(codes(t.table.model), "[12=][=]");
    EXPECT_EQ(t.table.rows(), 2);
    EXPECT_EQ(t.editing(), "1,0");

    // leading zeros go from codes: "007" is 7, "000" is 0
    ASSERT_TRUE(t.type("007"));
    ASSERT_TRUE(t.keys("Tab"));
    EXPECT_EQ(t.editing(), "1,1");
    ASSERT_TRUE(t.type("next.html"));
    ASSERT_TRUE(t.keys("KP_Enter"));
    EXPECT_EQ(t.editing(), "2,1");
    ASSERT_TRUE(t.keys("shift+Tab"));
    EXPECT_EQ(t.editing(), "2,0");
    ASSERT_TRUE(t.type("000"));
    ASSERT_TRUE(t.keys("Up"));
    EXPECT_EQ(codes(t.table.model), "[12=][7=next.html][0=][=]");
    EXPECT_EQ(t.editing(), "1,0");
    // an integer field: letters do not get in
    ASSERT_TRUE(t.keys("ctrl+a x Tab"));
    EXPECT_EQ(codes(t.table.model), "[12=][7=next.html][0=][=]");

    std::map<std::string, std::string> returns;
    t.table.get_returns(returns);
    EXPECT_EQ(returns, (Values{{"0", ""}, {"12", ""}, {"7", "next.html"}}));
    EXPECT_EQ(t.editing(), "-");
    EXPECT_TRUE(t.ask.shown.empty());
}

TEST(TableEditX11, TabWrapsAndTheEndsClamp)
{
    TableWindow<MapEdit> t;
    t.table.set_values({{"a", "1"}, {"b", "2"}});
    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(0, 0));
    struct Step {
        const char* keys;
        const char* at;
    };
    const Step steps[] = {
        {"shift+Tab", "0,0"},                  // the first cell is an end
        {"Tab", "0,1"},       {"Tab", "1,0"},  // across wraps into the next row
        {"Down", "2,0"},      {"Down", "2,1"}, // below the last row: the last cell
        {"Tab", "2,1"},                        // the last cell is an end
        {"Up", "1,1"},        {"shift+Return", "0,1"}, {"Up", "0,0"},
        {"shift+Tab", "0,0"}, {"Return", "1,0"},       {"KP_Enter", "2,0"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        ASSERT_TRUE(t.keys(steps[i].keys)) << "step " << i;
        EXPECT_EQ(t.editing(), steps[i].at) << "step " << i << " " << steps[i].keys;
    }
    EXPECT_EQ(names(t.table.model), "[a=1][b=2][=]");
}

TEST(TableEditX11, ClearingAMiddleKeyErasesItsRowAndTheFieldStaysOnTheCell)
{
    TableWindow<MapEdit> t;
    t.table.set_values({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(1, 0));
    EXPECT_STREQ(t.table.input->value(), "b");
    ASSERT_TRUE(t.keys("ctrl+a BackSpace Tab"));
    EXPECT_EQ(names(t.table.model), "[a=1][c=3][=]");
    EXPECT_EQ(t.table.rows(), 3);
    EXPECT_EQ(t.editing(), "1,0");
    EXPECT_STREQ(t.table.input->value(), "c");
    // the last row's key cleared: nothing changes, the move goes on
    ASSERT_TRUE(t.click(2, 1));
    ASSERT_TRUE(t.type("orphan"));
    ASSERT_TRUE(t.keys("shift+Tab"));
    EXPECT_EQ(t.editing(), "2,0");
    ASSERT_TRUE(t.keys("Tab"));
    EXPECT_EQ(names(t.table.model), "[a=1][c=3][=orphan]");
    EXPECT_EQ(t.editing(), "2,1");
}

TEST(TableEditX11, ADuplicateKeyIsRefusedWithTheTablesMessage)
{
    TableWindow<MapEdit> t;
    t.table.set_values({{"a", "1"}, {"b", "2"}});
    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(1, 0));
    ASSERT_TRUE(t.keys("ctrl+a"));
    ASSERT_TRUE(t.type("a"));
    ASSERT_TRUE(t.keys("Tab"));
    EXPECT_EQ(t.ask.alerts(), std::vector<std::string>{"The name 'a' already exists"});
    EXPECT_EQ(names(t.table.model), "[a=1][b=2][=]");
    // the navigation still moved on
    EXPECT_EQ(t.editing(), "1,1");

    TableWindow<MenuEdit> m;
    m.table.set_entries({{"1", "One", ""}, {"2", "Two", ""}});
    ASSERT_TRUE(m.show());
    ASSERT_TRUE(m.click(1, 0));
    ASSERT_TRUE(m.keys("ctrl+a"));
    ASSERT_TRUE(m.type("01"));
    ASSERT_TRUE(m.keys("Return"));
    EXPECT_EQ(m.ask.alerts(), std::vector<std::string>{"The menu code '1' already exists"});
    // options: "0" is empty, "007" is 7
    ASSERT_TRUE(m.click(0, 2));
    ASSERT_TRUE(m.type("0"));
    ASSERT_TRUE(m.keys("Down"));
    ASSERT_TRUE(m.type("007"));
    ASSERT_TRUE(m.keys("Return"));
    EXPECT_EQ(entries(m.table.model), "[1|One|][2|Two|7][||]");
}

TEST(TableEditX11, MenuRowsMoveOnlyWhenReleasedInsideTheHeldCell)
{
    TableWindow<MenuEdit> t;
    t.table.set_entries({{"1", "A", ""}, {"2", "B", "3"}});
    ASSERT_TRUE(t.show());

    // arrows: up only on B, down only on A
    const qortest::Picture picture = qortest::read_window(t.window);
    auto has_ink = [&](int row, int col) {
        for (int y = t.table.box(row, col, 1) + 3; y < t.table.box(row, col, 1) + 22; ++y)
            for (int x = t.table.box(row, col, 0) + 3; x < t.table.box(row, col, 0) + 12; ++x)
                if (qortest::rgb_at(picture, x, y) == 0x000000)
                    return true;
        return false;
    };
    EXPECT_FALSE(has_ink(0, 3));
    EXPECT_TRUE(has_ink(1, 3));
    EXPECT_FALSE(has_ink(2, 3));
    EXPECT_TRUE(has_ink(0, 4));
    EXPECT_FALSE(has_ink(1, 4));
    EXPECT_FALSE(has_ink(2, 4));

    // pushed on B's up cell, dragged out onto the text and released there: nothing moves
    const int ux = t.table.cx(1, 3), uy = t.table.cy(1, 3);
    ASSERT_TRUE(toolstest::drag(t.window, {{ux, uy}, {t.table.cx(1, 1), t.table.cy(1, 1)}}));
    EXPECT_EQ(entries(t.table.model), "[1|A|][2|B|3][||]");
    EXPECT_FALSE(t.table.press.pressed);
    EXPECT_EQ(t.editing(), "-");
    // a push on a cell without an arrow holds nothing
    ASSERT_TRUE(toolstest::drag(t.window, {{t.table.cx(0, 3), t.table.cy(0, 3)}, {ux, uy}}));
    EXPECT_EQ(entries(t.table.model), "[1|A|][2|B|3][||]");
    // released inside (at its edge): A and B change places with all their fields
    ASSERT_TRUE(toolstest::move_to(t.window, ux, uy));
    ASSERT_TRUE(toolstest::press(t.window));
    EXPECT_TRUE(t.table.press.pressed);
    EXPECT_TRUE(t.table.press.armed);
    ASSERT_TRUE(toolstest::move_to(t.window, t.table.box(1, 3, 0) + t.table.box(1, 3, 2), uy + 2));
    EXPECT_TRUE(t.table.press.armed);
    // held and over its cell it is drawn pushed in: the left edge dark instead of light
    const int edge_x = t.table.box(1, 3, 0);
    const int light = qortest::rgb_at(picture, edge_x, uy);
    ASSERT_TRUE(qortest::redraw_and_wait(t.window));
    const int held = qortest::rgb_at(qortest::read_window(t.window), edge_x, uy);
    EXPECT_LT(held & 0xFF, light & 0xFF) << std::hex << held << " " << light;
    ASSERT_TRUE(toolstest::release(t.window));
    EXPECT_EQ(entries(t.table.model), "[2|B|3][1|A|][||]");
    // and back with A's down cell, dragged out and in again before the release
    const int dx = t.table.cx(0, 4), dy = t.table.cy(0, 4);
    ASSERT_TRUE(toolstest::move_to(t.window, dx, dy));
    ASSERT_TRUE(toolstest::press(t.window));
    ASSERT_TRUE(toolstest::move_to(t.window, 5, 5));
    EXPECT_FALSE(t.table.press.armed);
    EXPECT_TRUE(t.table.press.pressed);
    ASSERT_TRUE(toolstest::move_to(t.window, dx, dy));
    EXPECT_TRUE(t.table.press.armed);
    ASSERT_TRUE(toolstest::release(t.window));
    EXPECT_EQ(entries(t.table.model), "[1|A|][2|B|3][||]");
    std::vector<MenuRow> got;
    t.table.get_entries(got);
    EXPECT_EQ(got.size(), 2u);
}

TEST(TableEditX11, AnEditLeftPendingIsCommittedByGetSetAndClear)
{
    TableWindow<MapEdit> t;
    t.table.set_values({{"a", "1"}});
    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(0, 1));
    ASSERT_TRUE(t.keys("ctrl+a"));
    ASSERT_TRUE(t.type("typed"));
    // the window goes away with the text still in the field
    t.window.hide();
    EXPECT_EQ(t.editing(), "0,1");
    Values values;
    t.table.get_values(values);
    EXPECT_EQ(values, (Values{{"a", "typed"}}));
    EXPECT_EQ(t.editing(), "-");

    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(1, 0));
    ASSERT_TRUE(t.type("b"));
    t.table.set_values({{"z", "26"}});
    EXPECT_EQ(names(t.table.model), "[z=26][=]");
    ASSERT_TRUE(t.click(0, 0));
    ASSERT_TRUE(t.type("y"));
    t.table.clear();
    EXPECT_EQ(names(t.table.model), "[=]");
    EXPECT_EQ(t.table.rows(), 1);
    EXPECT_EQ(t.editing(), "-");
}

TEST(TableEditX11, TheFieldScrollsIntoViewOnALongTable)
{
    TableWindow<MapEdit> t(130);
    Values many;
    for (int i = 0; i < 20; ++i)
        many["n" + std::to_string(100 + i)] = std::to_string(i);
    t.table.set_values(many);
    ASSERT_TRUE(t.show());
    ASSERT_TRUE(t.click(0, 0));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(t.keys("Down"));
    EXPECT_EQ(t.editing(), "8,0");
    const Fl_Input& field = *t.table.input;
    EXPECT_GE(field.y(), t.table.y() + 25);
    EXPECT_LE(field.y() + field.h(), t.table.y() + t.table.h());
    EXPECT_STREQ(field.value(), "n108");
    ASSERT_TRUE(t.type("x"));
    ASSERT_TRUE(t.keys("Return"));
    EXPECT_EQ(t.table.model.rows[8].name, "n108x");
}

} // namespace
