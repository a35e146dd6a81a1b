#include "../ask_recorder.h"
#include "viewer/testdata/map_rows.h"
#include "viewer/testdata/menu_rows.h"
#include "viewer/testdata/return_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using Map = std::map<std::string, std::string>;

std::string keys(const ReturnRows& t)
{
    std::string out;
    for (const ReturnRow& r : t.rows)
        out += "[" + r.code + "=" + r.url + "]";
    return out;
}

std::string keys(const MapRows& t)
{
    std::string out;
    for (const MapRow& r : t.rows)
        out += "[" + r.name + "=" + r.value + "]";
    return out;
}

std::string keys(const MenuRows& t)
{
    std::string out;
    for (const MenuRow& r : t.rows)
        out += "[" + r.value + "|" + r.text + "|" + r.options + "]";
    return out;
}

TEST(TableRows, CommitTable)
{
    // One step after another on one ReturnRows: (row, col, text) -> result and rows.
    struct Step {
        int row, col;
        std::string text;
        CommitResult result;
        std::string rows;
        std::vector<std::string> alerts;
    };
    const Step steps[] = {
        // "12" in the new table's key cell: stored, a new empty row follows
        {0, 0, "12", CommitResult::Appended, "[12=][=]", {}},
        {0, 1, "a.html", CommitResult::Stored, "[12=a.html][=]", {}},
        // leading zeros go while more than one character remains
        {1, 0, "007", CommitResult::Appended, "[12=a.html][7=][=]", {}},
        {2, 0, "000", CommitResult::Appended, "[12=a.html][7=][0=][=]", {}},
        // a duplicate key: alerted, the row keeps its key
        {2,
         0,
         "12",
         CommitResult::Duplicate,
         "[12=a.html][7=][0=][=]",
         {"The return code '12' already exists"}},
        {3,
         0,
         "012",
         CommitResult::Duplicate,
         "[12=a.html][7=][0=][=]",
         {"The return code '12' already exists"}},
        // the same key again on its own row is no duplicate
        {0, 0, "12", CommitResult::Stored, "[12=a.html][7=][0=][=]", {}},
        // clearing a middle key erases the row; clearing the last row's key changes nothing
        {1, 0, "", CommitResult::Erased, "[12=a.html][0=][=]", {}},
        {2, 0, "", CommitResult::Unchanged, "[12=a.html][0=][=]", {}},
        // text typed into the new row's url stays there
        {2, 1, "pending", CommitResult::Stored, "[12=a.html][0=][=pending]", {}},
        // not a cell
        {3, 0, "x", CommitResult::Ignored, "[12=a.html][0=][=pending]", {}},
        {0, 2, "x", CommitResult::Ignored, "[12=a.html][0=][=pending]", {}},
        {-1, 0, "x", CommitResult::Ignored, "[12=a.html][0=][=pending]", {}},
    };
    ReturnRows table;
    EXPECT_EQ(keys(table), "[=]");
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        qortest::AskRecorder ask;
        EXPECT_EQ(table.commit(steps[i].row, steps[i].col, steps[i].text, ask), steps[i].result)
            << "step " << i;
        EXPECT_EQ(keys(table), steps[i].rows) << "step " << i;
        EXPECT_EQ(ask.alerts(), steps[i].alerts) << "step " << i;
    }
}

TEST(TableRows, KeyRulesOfEachTable)
{
    qortest::AskRecorder ask;
    MapRows map;
    map.commit(0, 0, "007", ask); // names are kept as typed
    map.commit(1, 0, " x ", ask);
    map.commit(2, 0, "007", ask);
    EXPECT_EQ(keys(map), "[007=][ x =][=]");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"The name '007' already exists"});

    MenuRows menu;
    menu.commit(0, 0, "05", ask);
    menu.commit(0, 2, "0", ask);
    menu.commit(1, 0, "6", ask);
    menu.commit(1, 2, "007", ask);
    menu.commit(1, 1, "0 text ", ask);
    menu.commit(2, 0, "5", ask);
    EXPECT_EQ(keys(menu), "[5||][6|0 text |7][||]");
    EXPECT_EQ(ask.alerts().back(), "The menu code '5' already exists");
    EXPECT_TRUE(menu.editable(0, 2));
    EXPECT_FALSE(menu.editable(0, 3));
    EXPECT_FALSE(map.editable(0, 2));
}

TEST(TableRows, MoveTarget)
{
    struct Case {
        int rows; // before and after the commit
        int rowsAfter;
        int row, col, dx, dy;
        int wantRow, wantCol;
    };
    const Case cases[] = {
        {3, 3, 0, 0, 0, 1, 1, 0},  // Enter: one row down, same column
        {3, 3, 1, 0, 0, -1, 0, 0}, // Shift+Enter
        {3, 3, 0, 1, 1, 0, 1, 0},  // Tab from the last column wraps into the next row
        {3, 3, 0, 0, -1, 0, 0, 0}, // Shift+Tab on the first cell stays
        {3, 3, 2, 1, 1, 0, 2, 1},  // Tab on the last cell stays
        {3, 3, 2, 0, 0, 1, 2, 1},  // Down on the last row: clamped to the last cell
        {3, 2, 1, 0, 1, 0, 1, 0},  // the commit erased the row: the same cell, now the next row
        {2, 3, 1, 0, 0, 1, 2, 0},  // the commit appended a row: Enter reaches it
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ReturnRows table;
        table.rows.resize(static_cast<size_t>(cases[i].rowsAfter));
        const EditCell cell = table.move_target(cases[i].row, cases[i].col, cases[i].dx, cases[i].dy,
                                                static_cast<size_t>(cases[i].rows));
        EXPECT_EQ(cell.row, cases[i].wantRow) << "case " << i;
        EXPECT_EQ(cell.col, cases[i].wantCol) << "case " << i;
    }
    MenuRows menu; // three editable columns
    menu.rows.resize(2);
    const EditCell cell = menu.move_target(0, 2, 1, 0, 2);
    EXPECT_EQ(cell.row, 1);
    EXPECT_EQ(cell.col, 0);
}

TEST(TableRows, ReturnsGetAndSet)
{
    ReturnRows table;
    // "10", "9", "010": rows 9, 10, 10, the two tens in the byte order of their keys
    table.set_returns({{"10", "ten.html"}, {"9", "nine.html"}, {"010", "oh-ten.html"}});
    EXPECT_EQ(keys(table), "[9=nine.html][10=oh-ten.html][10=ten.html][=]");
    Map got;
    table.get_returns(got);
    EXPECT_EQ(got, (Map{{"10", "ten.html"}, {"9", "nine.html"}}));
    // codes ordered by atoi: a text that is no number sorts among the zeros, negatives first
    table.set_returns({{"abc", "a"}, {"-1", "m"}, {"1", "o"}, {"0", "z"}, {"99999999999", "big"}});
    EXPECT_EQ(keys(table), "[-1=m][0=z][abc=a][1=o][99999999999=big][=]");
    table.clear();
    EXPECT_EQ(keys(table), "[=]");
    table.get_returns(got);
    EXPECT_TRUE(got.empty());
}

TEST(TableRows, ValuesGetAndSet)
{
    MapRows table;
    table.set_values({{"b", "2"}, {"a", "1"}, {"\xC3\xA4", "u"}, {"B", "3"}});
    EXPECT_EQ(keys(table), "[B=3][a=1][b=2][\xC3\xA4=u][=]");
    qortest::AskRecorder ask;
    table.commit(4, 1, "typed but no name", ask);
    Map got;
    table.get_values(got);
    EXPECT_EQ(got, (Map{{"B", "3"}, {"a", "1"}, {"b", "2"}, {"\xC3\xA4", "u"}}));
    EXPECT_TRUE(compare_rows_by_name({"ab", ""}, {"abc", ""}));
    EXPECT_FALSE(compare_rows_by_name({"abc", ""}, {"ab", ""}));
    EXPECT_TRUE(compare_rows_by_name({"z", ""}, {"\x80", ""})); // bytes compare unsigned
}

TEST(TableRows, EntriesGetAndSet)
{
    MenuRows table;
    // "5" and "05" give one row; an empty value is left out
    table.set_entries({{"5", "first", "007"}, {"05", "second", "0"}, {"", "none", "1"}, {"2", "two", "00"}});
    EXPECT_EQ(keys(table), "[5|first|7][2|two|0][||]");
    std::vector<MenuRow> got;
    table.get_entries(got);
    ASSERT_EQ(got.size(), 2u);
    // a last row with text but no value is left out
    qortest::AskRecorder ask;
    table.commit(2, 1, "text only", ask);
    table.get_entries(got);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "two");
}

TEST(TableRows, MenuMoves)
{
    MenuRows table;
    table.set_entries({{"1", "A", ""}, {"2", "B", ""}});
    // rows A, B and the empty row: up only on B, down only on A
    EXPECT_FALSE(table.can_move_up(0));
    EXPECT_TRUE(table.can_move_up(1));
    EXPECT_FALSE(table.can_move_up(2));
    EXPECT_TRUE(table.can_move_down(0));
    EXPECT_FALSE(table.can_move_down(1));
    EXPECT_FALSE(table.can_move_down(2));

    MenuMovePress press;
    // a push where no move is possible holds nothing
    EXPECT_FALSE(press.push(table, 0, 3));
    EXPECT_FALSE(press.pressed);
    // pushing B's up cell, dragging out and releasing moves nothing
    EXPECT_TRUE(press.push(table, 1, 3));
    EXPECT_TRUE(press.drag(false));
    EXPECT_FALSE(press.drag(false));
    EXPECT_FALSE(press.release(table));
    EXPECT_EQ(keys(table), "[1|A|][2|B|][||]");
    EXPECT_FALSE(press.pressed || press.armed);
    // dragging back inside re-arms it; releasing swaps A and B
    EXPECT_TRUE(press.push(table, 1, 3));
    press.drag(false);
    EXPECT_TRUE(press.drag(true));
    EXPECT_TRUE(press.release(table));
    EXPECT_EQ(keys(table), "[2|B|][1|A|][||]");
    // the down cell of the first row swaps it with the second
    EXPECT_TRUE(press.push(table, 0, 4));
    EXPECT_TRUE(press.release(table));
    EXPECT_EQ(keys(table), "[1|A|][2|B|][||]");
    EXPECT_FALSE(table.swap_rows(2));
    EXPECT_FALSE(table.swap_rows(-1));
}

} // namespace
