/*
 * Turns the layout text of gui.ini into screen regions and checks the outcome without a real
 * toolkit. parse_layout_line reads one record; apply_layout takes the whole section, refills the
 * region table, asks a group maker for a box per readable line and updates the index of the
 * current region. GroupRecorder supplies that maker. find_region_index and showable_regions then
 * search the table that apply_layout left. The remaining tests cover read_config_sections, which
 * loads the other settings and hands back the layout text as a string, and the defaults of
 * ViewerConfig.
 */
#include "../ask_recorder.h"
#include "support/test_support.h"
#include "viewer/files/gui_config.h"
#include "viewer/files/region_layout.h"
#include "viewer/files/region_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Stands in for the toolkit: records each group it is asked for and hands out distinct pointers
// that nothing dereferences.
struct GroupRecorder {
    // Kept in the order of the requests, so box i belongs to record i of the table; the group
    // check in the ApplyLayout table relies on that.
    std::vector<RegionBox> boxes;
    // Each group is represented by the address of one of these bytes, so a recorder can serve 64
    // requests at most; a longer layout in a test needs a larger array.
    char storage[64] = {};

    // The returned function holds a pointer to this recorder, so the recorder must outlive it and
    // stay where it is.
    RegionGroupMaker maker()
    {
        return [this](const RegionBox& box) {
            boxes.push_back(box);
            // The box was added just before, so the first request gets storage[0], and the pointer
            // is never null.
            return reinterpret_cast<Fl_Group*>(&storage[boxes.size() - 1]);
        };
    }
    // Writes the boxes as "x,y WxH" with " grows" where set and a semicolon after each, so that a
    // whole layout compares as one string.
    std::string text() const
    {
        std::string out;
        for (const RegionBox& b : boxes)
            out += std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
                   std::to_string(b.h) + (b.grows ? " grows" : "") + ";";
        return out;
    }
};

TEST(LayoutLine, ReadsAsTheScanPatternDoes)
{
    struct Case {
        std::string line;
        bool ok;
        LayoutLine want;
    };
    // Blanks may follow the "=" but not precede it, a plus sign and tabs are accepted, and text
    // after the fourth number is ignored. The smallest int is written as -2147483647 - 1 because
    // the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"0=0 0 -1 -1", true, {0, 0, 0, -1, -1}},
        {"1=0 0 -1 39", true, {1, 0, 0, -1, 39}},
        {"2=+5   -6\t7 8 trailing words", true, {2, 5, -6, 7, 8}},
        {"3=1 2 3", false, {}},
        {"4 =0 0 -1 -1", false, {}}, // no blank before "="
        {"5= 0 0 -1 -1", true, {5, 0, 0, -1, -1}},
        {"x=0 0 -1 -1", false, {}},
        {"6=0 0 - 1", false, {}},
        {"2147483647=-2147483648 0 0 0", true, {2147483647, -2147483647 - 1, 0, 0, 0}},
        {"2147483648=0 0 -1 -1", false, {}}, // beyond int: malformed, never undefined
        {"1=0 0 -1 -99999999999", false, {}},
        {"", false, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::optional<LayoutLine> got = parse_layout_line(cases[i].line);
        ASSERT_EQ(got.has_value(), cases[i].ok) << "case " << i;
        if (!got)
            continue;
        const LayoutLine& w = cases[i].want;
        // Comparing the five numbers as vectors prints all of them when a case fails.
        EXPECT_EQ(std::vector<int>({got->id, got->left, got->top, got->right, got->bottom}),
                  std::vector<int>({w.id, w.left, w.top, w.right, w.bottom}))
            << "case " << i;
    }
}

TEST(ApplyLayout, Table)
{
    struct Case {
        std::string body;
        // This and the expected value below are positions in the table, not region ids. In the
        // second case region 0 is the second record, so the result is 1.
        int current_before;
        std::string groups; // boxes over a display at (30, 100) of 240 x 320
        std::vector<int> ids;
        // Counts the lines that are neither blank nor comments, including a bad line and those
        // after it.
        size_t records;
        int current;
        std::vector<std::string> alerts;
        bool whole_display;
    };
    // Corners are inclusive and a negative edge has the display's size added. "1=0 0 -1 39" has
    // its right edge at 240 - 1 = 239, so it is 239 - 0 + 1 = 240 wide and 40 high, and the
    // display's origin moves it to (30, 100). "0=-100 -50 -1 -1" starts at 140, 270 within the
    // display, which gives x 170, y 370 and 100x50. In these rows a box grows if its right and
    // bottom are both -1 and its left and top are not negative.
    const Case cases[] = {
        {"0=0 0 -1 -1\n", 0, "30,100 240x320 grows;", {0}, 1, 0, {}, false},
        // a 40-pixel band on top, region 0 below it grows and is chosen
        {"1=0 0 -1 39\n0=0 40 -1 -1\n", 0, "30,100 240x40;30,140 240x280 grows;", {1, 0}, 2, 1, {}, false},
        // comments and blank lines are no records
        {"# top\n\n  1=0 0 -1 39\n#0=x\n0=0 40 -1 -1\n",
         0,
         "30,100 240x40;30,140 240x280 grows;",
         {1, 0},
         2,
         1,
         {},
         false},
        // no id 0: alerted, the old index kept while it indexes the table, else 0
        {"1=0 0 119 -1\n2=120 0 -1 -1\n",
         1,
         "30,100 120x320;150,100 120x320 grows;",
         {1, 2},
         2,
         1,
         {"No default region defined in gui.ini!"},
         false},
        {"1=0 0 119 -1\n2=120 0 -1 -1\n",
         3,
         "30,100 120x320;150,100 120x320 grows;",
         {1, 2},
         2,
         0,
         {"No default region defined in gui.ini!"},
         false},
        // a bad line ends the layout: later records stay without a group
        {"1=0 0 -1 39\n0 =0 40 -1 -1\n2=0 0 9 9\n",
         2,
         "30,100 240x40;",
         {1},
         3,
         2,
         {"An error occurred while reading gui.ini [layout] section!"},
         false},
        {"bad\n0=0 0 -1 -1\n",
         5,
         "",
         {},
         2,
         0,
         {"An error occurred while reading gui.ini [layout] section!"},
         false},
        // only blank lines and comments: the whole display, as without a layout
        {"#0=0 0 10 10\n \n", 3, "30,100 240x320 grows;", {0}, 1, 0, {}, true},
        {"", 3, "30,100 240x320 grows;", {0}, 1, 0, {}, true},
        // negative edges count from the right and bottom; a reversed span is empty
        {"0=-100 -50 -1 -1\n3=200 0 100 10\n", 0, "170,370 100x50;230,100 0x11;", {0, 3}, 2, 0, {}, false},
        // edges far outside do not overflow
        {"0=2147483647 -2147483648 -2147483648 2147483647\n",
         0,
         "2147483647,-2147483228 0x2147483647;",
         {0},
         1,
         0,
         {},
         false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::AskRecorder ask;
        GroupRecorder groups;
        // Four old records, one with a dialog, show whether the table is rebuilt: the cases expect
        // one to three records and no url left over.
        std::vector<RegionView> table(4);
        table[0].url = "old.html";
        int current = c.current_before;
        const LayoutOutcome outcome =
            apply_layout("gui.ini", c.body, 30, 100, 240, 320, table, current, groups.maker(), ask);
        EXPECT_EQ(groups.text(), c.groups) << "case " << i;
        EXPECT_EQ(outcome.chooser_ids, c.ids) << "case " << i;
        EXPECT_EQ(table.size(), c.records) << "case " << i;
        EXPECT_EQ(current, c.current) << "case " << i;
        EXPECT_EQ(ask.alerts(), c.alerts) << "case " << i;
        EXPECT_EQ(outcome.whole_display, c.whole_display) << "case " << i;
        // The expected flag is derived from the alert: the one for a bad line mentions "[layout]",
        // the one for a missing region 0 does not.
        EXPECT_EQ(outcome.bad_line, c.alerts.size() == 1 && c.alerts[0].find("[layout]") != std::string::npos)
            << "case " << i;
        // every record is fresh: the old dialogs are gone; exactly the read lines have groups
        for (size_t r = 0; r < table.size(); ++r) {
            EXPECT_TRUE(table[r].url.empty()) << "case " << i;
            // Groups are made in order until the first bad line. With "1=...", a bad line and
            // "2=..." there are three records but one box, so record 0 has a group and records 1
            // and 2 have none.
            EXPECT_EQ(table[r].group != nullptr, r < groups.boxes.size()) << "case " << i << " record " << r;
        }
    }
}

TEST(ApplyLayout, RecordsKeepTheCornersAsWritten)
{
    qortest::AskRecorder ask;
    GroupRecorder groups;
    std::vector<RegionView> table;
    int current = 0;
    apply_layout("gui.ini", "7=-10 -20 -1 -2\n0=0 0 -1 -1\n", 0, 0, 240, 320, table, current, groups.maker(),
                 ask);
    ASSERT_EQ(table.size(), 2u);
    // The record keeps the negative numbers of the file; the pixel positions worked out from them
    // go to the group maker alone.
    EXPECT_EQ(std::vector<int>({table[0].id, table[0].left, table[0].top, table[0].right, table[0].bottom}),
              std::vector<int>({7, -10, -20, -1, -2}));
    // a fresh record's defaults
    EXPECT_EQ(table[1].result, "None");
    EXPECT_EQ(table[1].selected, -1000);
    EXPECT_EQ(table[1].txn, -1);
    EXPECT_TRUE(table[1].no_inputs);
    EXPECT_EQ(table[1].password_char, 42);
    EXPECT_EQ(table[1].pin_algorithm, 10);
    EXPECT_EQ(find_region_index(table, 0), 1);
    // -1 means that no record has the id, so a caller must test for it before indexing the table.
    EXPECT_EQ(find_region_index(table, 9), -1);
}

// A bad line leaves later records with id 0 and no group: a dialog for region 0 must not go there.
TEST(ApplyLayout, RecordsWithoutAGroupShowNothing)
{
    qortest::AskRecorder ask;
    GroupRecorder groups;
    std::vector<RegionView> table;
    int current = 0;
    apply_layout("gui.ini", "1=0 0 -1 39\nbad\n0=0 40 -1 -1\n", 0, 0, 240, 320, table, current,
                 groups.maker(), ask);
    ASSERT_EQ(table.size(), 3u);
    // The records at positions 1 and 2 both have id 0 and no group, and the search returns the
    // first. A found index therefore does not prove that the region can be shown; showable_regions
    // also leaves out records without a group.
    EXPECT_EQ(find_region_index(table, 0), 1); // the record of the bad line
    EXPECT_TRUE(showable_regions(table, 0).empty());
    EXPECT_EQ(showable_regions(table, 1), std::vector<int>{0});

    apply_layout("gui.ini", "0=0 0 -1 39\n0=0 40 -1 -1\n", 0, 0, 240, 320, table, current, groups.maker(),
                 ask);
    // Two lines may share an id. Both records are then listed, in table order, since both have
    // groups.
    EXPECT_EQ(showable_regions(table, 0), (std::vector<int>{0, 1}));
}

TEST(ReadConfigSections, Table)
{
    // The alert reports 0 for "abc" and for a number beyond int as well, since such values count
    // as size 0. The 30 is the size the test sets before reading.
    const std::string sizeAlert = "An error occurred while reading %p font size (0)! The font size will not "
                                  "be changed, so it's still 30.";
    struct Case {
        std::string file;
        std::string font;
        int size;
        std::string decimal;
        std::string thousands;
        std::string css;
        // An empty string can stand for the default because no case expects an empty keymap.
        std::string keymap; // "" keeps the default
        std::string layout;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"[font]\nname=Liberation Sans\nsize=20\n[input]\ndecimal_separator=.\nthousands_separator=,\n"
         "[stylesheet]\ncss=dialogs.css\n[keymap]\n1=abc\n[layout]\n0=0 0 -1 -1\n",
         "Liberation Sans",
         20,
         ".",
         ",",
         "dialogs.css",
         "1=abc\n",
         "0=0 0 -1 -1\n",
         {}},
        // without [input] and [stylesheet] the separators and the sheet are reset
        {"[font]\nname=\n", "start font", 30, ",", ".", "", "", "", {}},
        // size 0 and "abc" alert and keep the size; so does a size beyond int
        {"[font]\nsize=0\n", "start font", 30, ",", ".", "", "", "", {sizeAlert}},
        {"[font]\nsize=abc\n", "start font", 30, ",", ".", "", "", "", {sizeAlert}},
        {"[font]\nsize=99999999999\n", "start font", 30, ",", ".", "", "", "", {sizeAlert}},
        // a syntax error alerts and what was read applies
        {"[font]\nsize=12\n# comment\n",
         "start font",
         12,
         ",",
         ".",
         "",
         "",
         "",
         {"%p: Syntax error in line 3"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::TempDir dir;
        const std::string path = dir.write("gui.ini", c.file);
        ViewerConfig config;
        const std::string defaultKeymap = config.keymap;
        // Starting values that differ from the defaults tell "kept" from "reset": the font name
        // and size must survive a file that gives no usable ones, while the separator "x" and the
        // old sheet must vanish even if their sections are missing.
        config.dialog_font_name = "start font";
        config.dialog_font_size = 30;
        config.decimal_separator = "x";
        config.stylesheet = "old.css";
        std::string layout = "old";
        qortest::AskRecorder ask;
        // True although some cases raise alerts: a bad size or a syntax error does not make the
        // read fail, and the rest of the settings still apply.
        ASSERT_TRUE(read_config_sections(path, config, layout, ask)) << "case " << i;
        EXPECT_EQ(config.dialog_font_name, c.font) << "case " << i;
        EXPECT_EQ(config.dialog_font_size, c.size) << "case " << i;
        EXPECT_EQ(config.decimal_separator, c.decimal) << "case " << i;
        EXPECT_EQ(config.thousands_separator, c.thousands) << "case " << i;
        EXPECT_EQ(config.stylesheet, c.css) << "case " << i;
        EXPECT_EQ(config.keymap, c.keymap.empty() ? defaultKeymap : c.keymap) << "case " << i;
        EXPECT_EQ(layout, c.layout) << "case " << i;
        std::vector<std::string> alerts = c.alerts;
        // The expected alerts in this table all contain "%p"; one without it would make replace
        // throw std::out_of_range.
        for (std::string& a : alerts)
            a.replace(a.find("%p"), 2, path);
        EXPECT_EQ(ask.alerts(), alerts) << "case " << i;
    }
}

TEST(ReadConfigSections, UnreadableFileChangesNothing)
{
    ViewerConfig config;
    config.dialog_font_size = 7;
    std::string layout = "old";
    qortest::AskRecorder ask;
    // An empty path cannot be opened, so the alert ends right after "file ". Neither the
    // configuration nor the layout string may be touched, not even reset to defaults.
    EXPECT_FALSE(read_config_sections("", config, layout, ask));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Cannot read file "});
    EXPECT_EQ(config.dialog_font_size, 7);
    EXPECT_EQ(layout, "old");
}

TEST(ViewerConfig, StartsWithTheViewerDefaults)
{
    const ViewerConfig config;
    EXPECT_EQ(config.dialog_font_name, "dejavu sans");
    EXPECT_EQ(config.dialog_font_size, 16);
    // The keymap has one line per digit key, and its last line has no newline.
    EXPECT_EQ(config.keymap, "1=qz.1QZ\n2=abc2ABC\n3=def3DEF\n4=ghi4GHI\n5=jkl5JKL\n6=mno6MNO\n7=prs7PRS\n"
                             "8=tuv8TUV\n9=wxz9WXZ\n0=-%200");
    // Joining the two separators checks both at once: a comma for decimals and a dot for
    // thousands.
    EXPECT_EQ(config.decimal_separator + config.thousands_separator, ",.");
}

} // namespace
