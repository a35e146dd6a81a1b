/*
 * Follows a dialog through the viewer from end to end. A config file lays out the regions, a page
 * opened in one of them takes its test data and runs its scripts, the dialog appears in the
 * region's group, and its result goes through handle_result, which may load the next page. The
 * tests share the fixture's viewer and temporary folder, and judge by the region's record, the
 * result output, the recorded alerts, the log or the pixels on the screen. Two script handlers,
 * registered for the length of each test, let a page end or fail at will.
 */
#include "../tools/tools_x11_support.h"
#include "common/fs/path.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/event_driver.h"
#include "support/gui/gui_test_support.h"
#include "support/log_capture.h"
#include "template/script_handler.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/key_buttons.h"
#include "viewer/app/main_window.h"
#include "viewer/app/open_request.h"
#include "viewer/app/region_dialog.h"
#include "viewer/app/viewer.h"
#include "viewer/files/region_view.h"
#include "viewer/tools/console.h"
#include "viewer/tools/value_editor.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Text_Buffer.H>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::ViewerWindowTest;
using Values = std::map<std::string, std::string>;

// Script stand-ins: "<?exit TEXT?>" ends the dialog with TEXT, "<?fail TEXT?>" fails with TEXT.
bool exitHandler(void*, const std::string& args, Values&, std::string&, std::string&, std::string& exitText,
                 const qorhtml::ExtContext*)
{
    // Success with an exit text: "<?exit return 5?>" hands over "return 5", which the viewer then
    // has to read as the result 5.
    exitText = args;
    return true;
}

bool failHandler(void*, const std::string& args, Values&, std::string&, std::string& err, std::string&,
                 const qorhtml::ExtContext*)
{
    // The error text travels apart from the false return; FailedPassAndBarcodes looks for it at
    // the console.
    err = args;
    return false;
}

qoripc::JSObject json(const char* text)
{
    // A negative return of parse means bad JSON. That marks the test as failed but does not stop
    // it, so the value is returned either way.
    qoripc::JSObject value;
    EXPECT_GE(value.parse(text), 0) << text;
    return value;
}

size_t count(const std::string& text, const std::string& what)
{
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A window on the sample terminal with its default region 0, the script stand-ins registered.
class DialogRoadTest : public ViewerWindowTest {
protected:
    // When the sample terminal cannot be set up the handlers stay unregistered; TearDown runs even
    // so, and there removes names that were not added.
    void SetUp() override
    {
        if (!setUpOnTheSampleTerminal())
            return;
        qorhtml::register_script_handler("exit", exitHandler, nullptr);
        qorhtml::register_script_handler("fail", failHandler, nullptr);
    }
    // The handlers are registered by name outside this object, so they are taken out here, before
    // the base class takes its own things down; otherwise a later test in the same process could
    // still meet them.
    void TearDown() override
    {
        qorhtml::register_script_handler("exit", nullptr, nullptr);
        qorhtml::register_script_handler("fail", nullptr, nullptr);
        ViewerWindowTest::TearDown();
    }
    // Opens a dialog in region 0 as the URL input does.
    void open(const std::string& path) { take_dialog_path(viewer, path); }
    // The dialog text of the last "refresh dialog" line.
    static std::string lastShownText(const std::string& log)
    {
        // The last line counts because one log may hold several refreshes. The 8 added below is
        // the length of "text":" with its quotes and colon, so the result starts at the text
        // itself and runs to the next quote followed by a brace. It is the text as logged, with
        // its JSON escapes left in.
        const size_t line = log.rfind("refresh dialog: ");
        if (line == std::string::npos)
            return "(none)";
        const size_t start = log.find("\"text\":\"", line) + 8;
        return log.substr(start, log.find("\"}", start) - start);
    }
    // Writes to the same gui.ini each time, so the returned path stays the same while the content
    // changes between calls.
    std::string config(const std::string& body) { return dir.write("gui.ini", body); }
    Fl_Widget* dialogOf(int index)
    {
        // Takes a place in the table, not a region's id, and needs an entry that has a group: a
        // layout line that failed leaves a null one.
        return viewer.regions[index].group->children() ? viewer.regions[index].group->child(0) : nullptr;
    }
};

// [layout] tables: groups, the growing region, the chosen region and the chooser.
TEST_F(DialogRoadTest, LayoutTable)
{
    const int X = viewer.display_group->x(), Y = viewer.display_group->y(), W = viewer.display_group->w(),
              H = viewer.display_group->h();
    // One expected entry of the region table, in the order of the layout lines. A width of 0 marks
    // a line that failed and left an entry without a group.
    struct Region {
        int id, x, y, w, h;
        bool grows;
    };
    struct Case {
        const char* layout;
        std::vector<Region> want;
        // A place in the table, not an id: with the lines "1=..." and "0=..." the default region 0
        // is second, so 1 is expected.
        int current;
        std::vector<std::string> alerts;
    };
    // A line gives an id and two corners, both inclusive; a negative number counts back from the
    // right or bottom edge, with -1 as the last pixel. So "2=10 20 -11 -21" runs from 10 to W -
    // 11, which is W - 20 wide, and from 20 to H - 21, which is H - 40 high, while "0=0 0 9 9" is
    // 10 x 10. The regions expected to grow are those whose second corner counts from both edges.
    const std::vector<Case> cases = {
        {"0=0 0 -1 -1\n", {{0, X, Y, W, H, true}}, 0, {}},
        {"1=0 0 -1 39\n0=0 40 -1 -1\n", {{1, X, Y, W, 40, false}, {0, X, Y + 40, W, H - 40, true}}, 1, {}},
        {"#c=1\n\n  2=10 20 -11 -21  \n0=0 0 9 9\n",
         {{2, X + 10, Y + 20, W - 20, H - 40, true}, {0, X, Y, 10, 10, false}},
         1,
         {}},
        {"1=0 0 -1 -1\n", {{1, X, Y, W, H, true}}, 0, {"No default region defined in %p!"}},
        {"0 =0 0 -1 -1\n",
         {{0, 0, 0, 0, 0, false}},
         0,
         {"An error occurred while reading %p [layout] section!"}},
        {"#only=comments\n", {{0, X, Y, W, H, true}}, 0, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ask.shown.clear();
        const std::string path = config(std::string("[layout]\n") + c.layout);
        read_config_file(viewer, path);
        std::vector<std::string> alerts = c.alerts;
        // The path is known only at run time, so it goes in for "%p" here. An expected alert
        // without "%p" would make replace throw.
        for (std::string& alert : alerts)
            alert.replace(alert.find("%p"), 2, path);
        EXPECT_EQ(ask.alerts(), alerts) << "case " << i;
        ASSERT_EQ(viewer.regions.size(), c.want.size()) << "case " << i;
        for (size_t r = 0; r < c.want.size(); ++r) {
            const Region& want = c.want[r];
            EXPECT_EQ(viewer.regions[r].id, want.id) << "case " << i << " region " << r;
            // The failed line keeps its place in the table but has no group, so there is no
            // geometry to compare.
            if (want.w == 0) {
                EXPECT_EQ(viewer.regions[r].group, nullptr) << "case " << i << " region " << r;
                continue;
            }
            ASSERT_NE(viewer.regions[r].group, nullptr) << "case " << i << " region " << r;
            const Fl_Group* g = viewer.regions[r].group;
            EXPECT_EQ(std::vector<int>({g->x(), g->y(), g->w(), g->h()}),
                      std::vector<int>({want.x, want.y, want.w, want.h}))
                << "case " << i << " region " << r;
            // The display group has one resizable child at most, which is why a region that does
            // not grow must differ from it.
            EXPECT_EQ(viewer.display_group->resizable() == g, want.grows) << "case " << i << " region " << r;
            ASSERT_EQ(g->children(), 1) << "case " << i;
            EXPECT_EQ(g->child(0)->box(), FL_FLAT_BOX) << "case " << i;
        }
        EXPECT_EQ(viewer.current_region, c.current) << "case " << i;
        // The size of an FLTK menu counts its closing empty entry, so two regions give 3, and a
        // chooser without a menu gives 0. The loop below stops one short for the same reason.
        const int entries = viewer.region_chooser->size() ? viewer.region_chooser->size() - 1 : 0;
        // A region without a group is not offered: the failed layout expects one table entry and 1
        // - 1 = 0 choices.
        ASSERT_EQ(entries, static_cast<int>(c.want.size()) - (c.want[0].w == 0)) << "case " << i;
        for (int r = 0; r + 1 < viewer.region_chooser->size(); ++r)
            EXPECT_EQ(std::string(viewer.region_chooser->text(r)), std::to_string(c.want[r].id))
                << "case " << i;
    }
}

// Two regions as the user sees them: a dialog in each, each inside its own rectangle; a result that
// follows the return map replaces only its own region's dialog.
TEST_F(DialogRoadTest, DialogsShowInTheirRegions)
{
    // Region 1 takes the rows 0 to 39 of the display and region 0 the rest. Both pages are 600
    // pixels high, far more than the band on top, so a dialog that was not clipped to its region
    // would show in the checks below.
    read_config_file(viewer, config("[layout]\n1=0 0 -1 39\n0=0 40 -1 -1\n"));
    const std::string body = "<html><body style=\"margin:0\"><div "
                             "style=\"height:600px;background-color:#%s\">x</div></body></html>";
    auto page = [&](const char* name, const char* colour) {
        std::string text = body;
        text.replace(text.find("%s"), 2, colour);
        return dir.write(name, text);
    };
    // The test data lies beside the page under its name with ".dat" and is read when the page
    // opens, so it has to be written before that.
    dir.write("red.dat", "[return]\n4=green.html\n");
    page("green.html", "00ff00");
    const std::string zero = "0", one = "1";
    const std::string red = page("red.html", "ff0000"), blue = page("blue.html", "0000ff");
    open_request(viewer, nullptr, nullptr, &zero, &red);
    open_request(viewer, nullptr, nullptr, &one, &blue);
    ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window));
    // Rows 5 and 35 fall into the upper band and row 45 into the region below it.
    const int x = viewer.display_group->x() + 5, y = viewer.display_group->y();
    qortest::Picture shot = qortest::read_window(*viewer.main_window);
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + 5, 0x0000ff, 8)) << "region 1: the band on top";
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + 35, 0x0000ff, 8));
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + 45, 0xff0000, 8)) << "region 0 below it";
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + viewer.display_group->h() - 5, 0xff0000, 8));

    // The 0 is the region's id: region 0 comes second in this layout, and it is the lower dialog
    // that turns green. The map in red.dat leads from 4 to green.html.
    handle_result(viewer, 0, json("4"), ResultSource::LocalAction);
    ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window));
    shot = qortest::read_window(*viewer.main_window);
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + 5, 0x0000ff, 8));
    EXPECT_TRUE(qortest::expect_pixel(shot, x, y + 45, 0x00ff00, 8));
}

// A "*.html" dialog without a body start tag shows its content, as the terminal does; a whole
// document keeps its head's style sheet.
TEST_F(DialogRoadTest, HtmlFilesWithoutTheirBodyShowTheirContent)
{
    struct Case {
        const char* name;
        const char* text;
        unsigned colour;
    };
    const Case cases[] = {
        {"bare.html", "<div style=\"height:600px;background-color:#ff0000\">x</div>", 0xff0000},
        {"text.html", "x<div style=\"height:600px;background-color:#0000ff\">y</div>", 0x0000ff},
        {"whole.html",
         "<html><head><style>div{background-color:#00ff00}</style></head>"
         "<body><div style=\"height:600px\">x</div></body></html>",
         0x00ff00},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        open(dir.write(c.name, c.text));
        ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window)) << "case " << i;
        const qortest::Picture shot = qortest::read_window(*viewer.main_window);
        // Half the width and 100 rows down lies inside the 600-pixel div and away from the letter
        // at its left edge, so the pixel has the plain background colour.
        const int x = viewer.display_group->x() + viewer.display_group->w() / 2,
                  y = viewer.display_group->y() + 100;
        EXPECT_TRUE(qortest::expect_pixel(shot, x, y, c.colour, 8)) << "case " << i << ": " << c.name;
    }
}

// Font size, separators and the style sheet: later dialogs take them.
TEST_F(DialogRoadTest, ConfigValues)
{
    read_config_file(
        viewer,
        config(
            "[font]\nname=DejaVu Serif\nsize=20\n[input]\ndecimal_separator=.\n[stylesheet]\ncss=a.css\n"));
    EXPECT_EQ(viewer.config.dialog_font_size, 20);
    EXPECT_EQ(viewer.config.decimal_separator, ".");
    EXPECT_EQ(viewer.config.stylesheet, "a.css");
    const std::string path = config("[font]\nsize=abc\n");
    read_config_file(viewer, path);
    // "abc" reads as 0, which is refused as a size, so the 20 from the file before stays.
    EXPECT_EQ(ask.alerts().back(),
              "An error occurred while reading " + path +
                  " font size (0)! The font size will not be changed, so it's still 20.");
    // Unlike the font size, these fall back to their defaults when the new file does not name
    // them: nothing of the first file's separators or style sheet carries over.
    EXPECT_EQ(viewer.config.decimal_separator, ",");
    EXPECT_EQ(viewer.config.thousands_separator, ".");
    EXPECT_EQ(viewer.config.stylesheet, "");
    ask.shown.clear();
    read_config_file(viewer, dir.path() + "/missing.ini");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Cannot read file " + dir.path() + "/missing.ini"});
    // A file that cannot be read still leaves one region to open dialogs in.
    EXPECT_EQ(viewer.regions.size(), 1u);
}

// The two crash routes of a bad layout: a dialog opened in region 0 and an old index beyond the table.
TEST_F(DialogRoadTest, BadLayoutsStaySafe)
{
    const std::string page = dir.write("page.html", "<p>x</p>");
    // The table becomes region 0, an entry without a group, and region 0 once more, at the places
    // 0, 1 and 2.
    read_config_file(viewer, config("[layout]\n0=0 0 -1 39\nbad=line\n0=0 40 -1 -1\n"));
    ASSERT_EQ(viewer.regions.size(), 3u);
    EXPECT_EQ(viewer.regions[1].group, nullptr);
    const std::string zero = "0";
    open_request(viewer, nullptr, nullptr, &zero, &page);
    // Of two entries with the same id the first gets the dialog; the one at place 2 stays without
    // a URL.
    EXPECT_NE(dialogOf(0), nullptr);
    EXPECT_EQ(viewer.regions[2].url, "");

    // Four regions with the last one chosen, then a layout with a single region: the old choice,
    // 3, would lie outside the new table, so reading the layout has to bring it back to 0.
    read_config_file(viewer, config("[layout]\n1=0 0 -1 9\n0=0 10 -1 19\n2=0 20 -1 29\n3=0 30 -1 -1\n"));
    viewer.current_region = 3;
    viewer.region_chooser->value(3);
    read_config_file(viewer, config("[layout]\n5=0 0 -1 -1\n"));
    EXPECT_EQ(viewer.current_region, 0);
    // The value editor's menu entry and the opening of a path come straight after the change of
    // layout, when a stale choice would do harm. The page has to land at place 0, whose id is 5.
    open_value_editor(Values{});
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuValueEditor)));
    take_dialog_path(viewer, page);
    EXPECT_EQ(viewer.regions[0].url, page);
}

// The test-data path and what a dialog without one gets.
TEST_F(DialogRoadTest, TestDataPaths)
{
    dir.write("dlg.dat", "[return]\n1=from-dlg.html\n[template_menu]\n4=Four\nselected=4\n");
    // a path without any '.': the temporary folder's own name has one, so relative to it
    dir.write("plain/page", "<p>x</p>");
    // The working directory belongs to the whole process, so it is kept here and put back before
    // the absolute paths below.
    const std::string cwd = qorhtml::currentDir();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // Filled beforehand, so that finding them empty afterwards proves that the opening cleared
    // them.
    viewer.regions[0].returns = {{9, "old"}};
    viewer.regions[0].text = "old";
    open("plain/page");
    EXPECT_TRUE(viewer.regions[0].returns.empty());
    EXPECT_EQ(viewer.regions[0].text, "");
    EXPECT_EQ(viewer.regions[0].selected, 0);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    // The path is cut at its last dot wherever that stands, here in the folder's name:
    // "dlg.old/page" leads to "dlg.dat", not to a file beside the page.
    open(dir.write("dlg.old/page", "<p>x</p>"));
    EXPECT_EQ(viewer.regions[0].returns, (std::map<int, std::string>{{1, "from-dlg.html"}}));
    EXPECT_EQ(viewer.regions[0].selected, 4);

    // The extension's case does not matter to the cut: caps.HTML finds caps.dat, whose value fills
    // the <?var v?> of the page.
    dir.write("caps.dat", "[value]\nv=caps\n");
    qortest::LogCapture log(dir.path() + "/log.txt");
    open(dir.write("caps.HTML", "<p><?var v?></p>"));
    EXPECT_EQ(lastShownText(log.text()), "<p>caps</p>");
}

// The test data wins unless the value editor is shown with its box cleared; brackets decoded.
TEST_F(DialogRoadTest, TestValuesPriorityAndBrackets)
{
    // In test data "(<(" stands for "[" and ")>)" for "]", so b becomes "[x]".
    dir.write("page.dat", "[value]\na=dat\nb=(<(x)>)\n");
    const std::string page = dir.write("page.html", "<p><?var a?> <?var b?></p>");
    // Capturing starts before the first page opens, because the shown text is read back from the
    // log.
    qortest::LogCapture log(dir.path() + "/log.txt");
    // A value the region already has under the same name gives way to the test data.
    viewer.regions[0].values = {{"a", "mine"}};
    open(page);
    EXPECT_EQ(viewer.regions[0].values, (Values{{"a", "dat"}, {"b", "[x]"}}));
    EXPECT_EQ(lastShownText(log.text()), "<p>dat [x]</p>");

    ValueEditor& editor = open_value_editor(Values{{"a", "editor"}});
    ASSERT_FALSE(editor.priority->value());
    // The page is shown afresh with its test data read again. The editor knows only a, so a
    // changes to "editor" while b still comes from the file.
    show_region(viewer, 0, kShowLocal);
    EXPECT_EQ(viewer.regions[0].values, (Values{{"a", "editor"}, {"b", "[x]"}}));
    EXPECT_EQ(lastShownText(log.text()), "<p>editor [x]</p>");

    // With the box ticked the order turns round and the file's a wins over the editor's.
    editor.priority->value(1);
    show_region(viewer, 0, kShowLocal);
    EXPECT_EQ(viewer.regions[0].values.at("a"), "dat");
}

// Script exits: results handled at once, bad exits alerted, the nesting limit.
TEST_F(DialogRoadTest, ScriptExits)
{
    dir.write("next.html", "<p>next</p>");
    struct Case {
        const char* exit;
        const char* result; // the region's result afterwards
        const char* alert;
    };
    // A return takes exactly one word, and one that is no number counts as 0 without an alert.
    // With no word or with two the exit is refused and the result stays "None". A load is stored
    // as the result -200 with its URL.
    const Case cases[] = {
        {"return 5", "{\"result\":5}", nullptr},
        {"return abc", "{\"result\":0}", nullptr},
        {"return", "None", "Invalid script exit code:\nreturn"},
        {"return 1 2", "None", "Invalid script exit code:\nreturn 1 2"},
        {"load next.html", "{\"result\":-200,\"url\":\"next.html\"}", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ask.shown.clear();
        dir.write("ex.dat", "[return]\n5=next.html\n");
        const std::string page = dir.write("ex.html", std::string("<p><?exit ") + cases[i].exit + "?></p>");
        open(page);
        // The exit is handled inside open, so no event loop has to run first. The region keeps the
        // result that led to the next page, and "None" after a case that had a result shows that
        // opening a page resets it.
        EXPECT_EQ(viewer.regions[0].result, cases[i].result) << "case " << i;
        EXPECT_EQ(viewer.result_output->value(), std::string(cases[i].result)) << "case " << i;
        if (cases[i].alert)
            EXPECT_EQ(ask.alerts(), std::vector<std::string>{cases[i].alert}) << "case " << i;
        else
            EXPECT_TRUE(ask.alerts().empty()) << "case " << i;
        // Only 5 is in the return map; "return abc" gives 0, which leads nowhere, so the page
        // stays.
        const bool followed =
            std::string(cases[i].exit) == "return 5" || std::string(cases[i].exit) == "load next.html";
        EXPECT_EQ(viewer.regions[0].url, followed ? dir.path() + "/next.html" : page) << "case " << i;
    }

    // every dialog of the chain loads the next during its pass: the eleventh exit is refused
    qortest::LogCapture log(dir.path() + "/log.txt");
    ask.shown.clear();
    open(dir.write("loop.html", "<?exit load loop.html?>"));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Nesting level exceeded:\nload loop.html"});
    // One line for each exit that was followed; the refused one does not get as far as being
    // handled.
    EXPECT_EQ(count(log.text(), "handle result: "), 10u);
}

// Mode 2 without a terminal: the test data is read and the pass runs, and nothing is shown.
TEST_F(DialogRoadTest, TerminalOnlyWithoutTerminal)
{
    const std::string page = dir.write("t.html", "<p>t</p>");
    open(page);
    const Fl_Widget* shown = dialogOf(0);
    // Written after the page was opened, so the map can hold 3 only if the test data is read
    // again.
    dir.write("t.dat", "[return]\n3=x.html\n");
    open_console();
    // Nothing will appear on the screen, so a failing script is used to leave a trace: the result
    // "-16" can only come from a pass that ran.
    dir.write("t.html", "<p><?fail quiet?></p>");
    ASSERT_FALSE(viewer.terminal_connected);
    show_region(viewer, 0, kShowTerminal);
    EXPECT_EQ(viewer.regions[0].returns, (std::map<int, std::string>{{3, "x.html"}}));
    EXPECT_EQ(viewer.regions[0].result, "-16") << "the pass ran";
    // The same widget as before, so the old dialog was not replaced.
    EXPECT_EQ(dialogOf(0), shown);
}

// A failed pass: "-16" and the errors at the console; quiet shows nothing. Bad barcodes alerted.
TEST_F(DialogRoadTest, FailedPassAndBarcodes)
{
    // Opened first, because the script's error is looked for in its text.
    open_console();
    open(dir.write("bad.html", "<p><?fail script broke?></p>"));
    EXPECT_EQ(viewer.regions[0].result, "-16");
    EXPECT_STREQ(viewer.result_output->value(), "-16");
    // FLTK returns a copy made with malloc, which the caller has to free.
    char* text = console()->buffer.text();
    EXPECT_NE(std::string(text).find("script broke"), std::string::npos) << text;
    std::free(text);
    EXPECT_TRUE(ask.alerts().empty());

    const Fl_Widget* before = dialogOf(0);
    // The barcode tag has no closing "?>". The alert comes, and the dialog opened before keeps its
    // place in the region.
    open(dir.write("code.html", "<p>x</p><?barcode qr abc"));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Invalid barcode(s)"});
    EXPECT_EQ(dialogOf(0), before) << "nothing shown";
    ask.shown.clear();
    // The same page once more with the quiet flag added: the barcode is as bad as before, but no
    // alert may come.
    show_region(viewer, 0, kShowLocal | kShowQuiet);
    EXPECT_TRUE(ask.alerts().empty());
}

// handle_result: return map, load queries, -304, -18, terminal URLs below the dialog root only.
TEST_F(DialogRoadTest, HandleResultTable)
{
    dir.write("d/five.html", "<p>5</p>");
    dir.write("d/q.html", "<p>q</p>");
    dir.write("d/r.html", "<p>r</p>");
    dir.write("d/next.html", "<p>n</p>");
    const std::string start = dir.write("d/start.html", "<p>s</p>");
    struct Case {
        const char* result;
        ResultSource source;
        const char* url;    // the region's dialog afterwards, relative to d
        const char* output; // the result output afterwards
        Values values;      // values added
        const char* log;    // a line the log must hold
    };
    // The query is cut off the URL and its values decoded, so "b=x%3Dy" gives b the value "x=y".
    // The result -304 follows the map and brings its value, yet the output stays "None".
    // "/etc/passwd" is refused from the terminal and taken from a local action. A -200 without a
    // usable URL appears in the output but leaves the dialog alone. A value is logged by its
    // length only: "4711" as "<4 bytes>".
    const std::vector<Case> cases = {
        {"5", ResultSource::LocalAction, "five.html", "5", {}, "handle result: 5"},
        {"{\"result\":-200,\"url\":\"q.html?a=1&b=x%3Dy&c\"}",
         ResultSource::LocalAction,
         "q.html",
         "{\"result\":-200,\"url\":\"q.html?a=1&b=x%3Dy&c\"}",
         {{"a", "1"}, {"b", "x=y"}},
         ""},
        {"{\"result\":-304,\"value\":{\"k\":\"v\"}}",
         ResultSource::Terminal,
         "r.html",
         "None",
         {{"k", "v"}},
         ""},
        {"{\"result\":-200,\"url\":\"/etc/passwd\"}",
         ResultSource::Terminal,
         "start.html",
         "{\"result\":-200,\"url\":\"/etc/passwd\"}",
         {},
         "No permission to load URL /etc/passwd"},
        {"{\"result\":-200,\"url\":\"../../x.html\"}",
         ResultSource::Terminal,
         "start.html",
         "{\"result\":-200,\"url\":\"../../x.html\"}",
         {},
         "No permission to load URL ../../x.html"},
        {"{\"result\":-200,\"url\":\"next.html\",\"value\":{\"pin\":\"4711\"}}",
         ResultSource::Terminal,
         "next.html",
         "{\"result\":-200,\"url\":\"next.html\",\"value\":{\"pin\":\"4711\"}}",
         {{"pin", "4711"}},
         "\"pin\":\"<4 bytes>\""},
        {"{\"result\":-200}", ResultSource::LocalAction, "start.html", "{\"result\":-200}", {}, ""},
        {"{\"result\":-200,\"url\":7}",
         ResultSource::Terminal,
         "start.html",
         "{\"result\":-200,\"url\":7}",
         {},
         ""},
        {"{\"result\":-200,\"url\":\"/etc/passwd\"}",
         ResultSource::LocalAction,
         "/etc/passwd",
         "{\"result\":-200,\"url\":\"/etc/passwd\"}",
         {},
         ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        open(start);
        // Set after the opening, which would replace the map with that of the page's test data.
        viewer.regions[0].returns = {{5, "five.html"}, {-304, "r.html"}};
        viewer.regions[0].values.clear();
        // Capturing begins only now, so the log holds what handle_result writes and not the
        // opening of the start page.
        qortest::LogCapture log(dir.path() + "/log" + std::to_string(i) + ".txt");
        handle_result(viewer, 0, json(c.result), c.source);
        const std::string want = c.url[0] == '/' ? c.url : dir.path() + "/d/" + c.url;
        EXPECT_EQ(viewer.regions[0].url, want) << "case " << i;
        EXPECT_EQ(viewer.result_output->value(), std::string(c.output)) << "case " << i;
        // Only the expected values are looked up; further ones in the region would not fail the
        // case.
        for (const auto& value : c.values)
            EXPECT_EQ(viewer.regions[0].values[value.first], value.second) << "case " << i;
        const std::string text = log.text();
        // An empty text is found at position 0, so a case without an expected line passes here.
        EXPECT_NE(text.find(c.log), std::string::npos) << "case " << i << "\n" << text;
        EXPECT_EQ(text.find("4711"), std::string::npos) << "case " << i << ": a value reached the log";
    }
    // in application mode the application's tree is the root
    open(start);
    viewer.app_mode = true;
    // The resource folder d/res makes d the root. URLs are taken from the folder of the current
    // dialog, d/start.html, so "../next.html" points above d and is refused, while "next.html" is
    // d/next.html and loads.
    viewer.app_resource_dir = dir.path() + "/d/res";
    handle_result(viewer, 0, json("{\"result\":-200,\"url\":\"../next.html\"}"), ResultSource::Terminal);
    EXPECT_EQ(viewer.regions[0].url, start) << "above the application's tree";
    handle_result(viewer, 0, json("{\"result\":-200,\"url\":\"next.html\"}"), ResultSource::Terminal);
    EXPECT_EQ(viewer.regions[0].url, dir.path() + "/d/next.html");
    viewer.app_mode = false;

    ask.shown.clear();
    handle_result(viewer, 0, json("-18"), ResultSource::Terminal);
    // There is no region 7, yet the refusal still has to reach the user: two calls, two alerts.
    handle_result(viewer, 7, json("-18"), ResultSource::Terminal);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>(2, "The dialog cannot be shown due to violating\n"
                                                        "security restrictions"));
}

// The "Result:" output's message and the terminal's timings.
TEST_F(DialogRoadTest, ResultOutputAndStatistics)
{
    handle_result(
        viewer, 0,
        json("{\"result\":2,\"value\":{\"a\":\"1\"},\"statistics\":{\"start\":{\"s\":1,\"ns\":2},"
             "\"css\":{\"s\":3,\"ns\":4},\"html\":{\"s\":5,\"ns\":6},\"draw\":{\"s\":7,\"ns\":8}}}"),
        ResultSource::Terminal);
    EXPECT_EQ(viewer.terminal_statistics.draw.sec, 7);
    EXPECT_EQ(viewer.terminal_statistics.css.nsec, 4);
    ask.shown.clear();
    result_output_cb(viewer.result_output, nullptr);
    // The message lists the result and its values and leaves the statistics out.
    EXPECT_EQ(ask.shown, std::vector<std::string>{"message: Result: 2\n\nValues:\na=1\n"});
}

// The dialog's actions: "return N", "returnwait N", "load URL" end it; "return" alone does nothing.
TEST_F(DialogRoadTest, DialogActions)
{
    dir.write("a.dat", "[return]\n3=three.html\n");
    dir.write("three.html", "<p>3</p>");
    dir.write("x.html", "<p>x</p>");
    const std::string start = dir.write("a.html", "<p>a</p>");
    struct Case {
        const char* action;
        const char* result; // the region's result afterwards
        const char* url;
    };
    // Blanks around an action do not matter, and the "wait" forms give the same results as the
    // plain ones. An action without its number, or an unknown one, leaves the result at "None" and
    // the page in place.
    const Case cases[] = {
        {" return 3 ", "{\"result\":3}", "three.html"},
        {"returnwait 3", "{\"result\":3}", "three.html"},
        {"load x.html", "{\"result\":-200,\"url\":\"x.html\"}", "x.html"},
        {"loadwait x.html", "{\"result\":-200,\"url\":\"x.html\"}", "x.html"},
        {"return", "None", "a.html"},
        {"beep", "None", "a.html"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        open(start);
        // The region's child is a group, and the HTML widget is the first child in it. The cast
        // yields null if that ever changes, which the check below catches.
        auto* dialog = dynamic_cast<qorgui::HtmlWidget*>(static_cast<Fl_Group*>(dialogOf(0))->child(0));
        ASSERT_NE(dialog, nullptr) << "case " << i;
        dialog->action_text = cases[i].action;
        // the result replaces the dialog from inside its own callback
        dialog->do_callback();
        // The widget may be gone by now, so only the region's record is read from here on.
        EXPECT_EQ(viewer.regions[0].result, cases[i].result) << "case " << i;
        EXPECT_EQ(viewer.regions[0].url, dir.path() + "/" + cases[i].url) << "case " << i;
    }
}

// Radios report only the checked one of their group: a click on the second checks it and its action
// ends the dialog with its value; a radio checked in the page and then a button report that radio;
// with none checked the group is not reported.
TEST_F(DialogRoadTest, RadiosReportOnlyTheCheckedOne)
{
    struct Case {
        const char* body;
        int click; // the input clicked
        const char* result;
    };
    // A button counts as an input as well, so index 2 is the button after the two radios.
    const Case cases[] = {
        {"<input type=radio name=g value=a><input type=radio name=g value=b action='return 3'>", 1,
         R"({"result":3,"value":{"g":"b"}})"},
        {"<input type=radio name=g value=a checked><input type=radio name=g value=b>"
         "<button action='return 3'>ok</button>",
         2, R"({"result":3,"value":{"g":"a"}})"},
        {"<input type=radio name=g value=a><input type=radio name=g value=b><button action='return "
         "3'>ok</button>",
         2, R"({"result":3,"value":{}})"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        open(dir.write("radios.htm",
                       std::string("<style>input, button { height: 20px }</style>") + cases[i].body));
        // Carries out the pending redraws, so that the click meets a drawn dialog.
        Fl::flush();
        auto* dialog = dynamic_cast<qorgui::HtmlWidget*>(static_cast<Fl_Group*>(dialogOf(0))->child(0));
        ASSERT_NE(dialog, nullptr) << "case " << i;
        // The first case has two radios and no button, which makes 3 - 1 = 2 inputs; the others
        // have three.
        ASSERT_EQ(dialog->inputs.size(), 3u - (i == 0)) << "case " << i;
        auto* input = dynamic_cast<Fl_Widget*>(dialog->inputs[cases[i].click]);
        ASSERT_NE(input, nullptr) << "case " << i;
        qorgui::EventDriver driver(input->window());
        // Worked out before the press, since the release may delete the input.
        const int x = input->x() + input->w() / 2, y = input->y() + input->h() / 2;
        driver.press(x, y);
        // the result may replace the dialog: nothing of it is touched afterwards
        driver.release(x, y);
        EXPECT_EQ(viewer.regions[0].result, cases[i].result) << "case " << i;
        // Cleared so that what this case leaves behind cannot pass for the outcome of the next;
        // the last case expects no values.
        viewer.regions[0].values.clear();
        viewer.regions[0].result = "None";
    }
}

// A widget that writes down the keys it is offered.
class KeyRecorder : public Fl_Widget {
public:
    KeyRecorder(int x, int y, int w, int h, bool takesKeys) : Fl_Widget(x, y, w, h), takes_(takesKeys) {}
    void draw() override {}
    int handle(int event) override
    {
        if (event == FL_SHORTCUT || event == FL_KEYBOARD || event == FL_KEYUP) {
            seen.push_back(std::to_string(event) + ":" + std::to_string(Fl::event_key()) + ":" +
                           (Fl::event_text() ? Fl::event_text() : ""));
            // A shortcut is claimed whatever the flag says, which ends the search among the
            // widgets; ordinary keys are claimed only by a recorder made to take them.
            return event == FL_SHORTCUT ? 1 : takes_;
        }
        return event == FL_FOCUS ? takes_ : 0;
    }
    // One entry per key event, as event number, key and text joined by colons; the text is empty
    // for a key that types nothing.
    std::vector<std::string> seen;

private:
    bool takes_;
};

// A click on the key 5 reaches the display group as a shortcut "5" while a text input has the focus.
TEST_F(DialogRoadTest, KeyButtonsSendShortcuts)
{
    Fl_Group* group = viewer.regions[0].group;
    group->begin();
    auto* input = new Fl_Input(group->x() + 10, group->y() + 10, 100, 25);
    auto* recorder = new KeyRecorder(group->x() + 10, group->y() + 50, 10, 10, false);
    group->end();
    viewer.main_window->redraw();
    Fl::focus(input);
    Fl_Button* five = nullptr;
    // Entries may be null. 53 is the character code of "5".
    for (Fl_Button* button : viewer.key_buttons)
        if (button && static_cast<KeyButtonRecord*>(button->user_data())->code == 53)
            five = button;
    ASSERT_NE(five, nullptr);
    toolstest::EventCounter counter;
    ASSERT_TRUE(toolstest::click(*viewer.main_window, five->x() + five->w() / 2, five->y() + five->h() / 2));
    ASSERT_FALSE(recorder->seen.empty());
    // Only the last entry is compared, so earlier key events do not disturb the check.
    EXPECT_EQ(recorder->seen.back(), std::to_string(FL_SHORTCUT) + ":53:5");

    // F10: the focus widget takes it (key down and up), else the display group gets a shortcut
    auto* taker = new KeyRecorder(group->x() + 10, group->y() + 80, 10, 10, true);
    group->add(taker);
    Fl::focus(taker);
    // A record of the test's own, handed straight to the callback: its code 121 has to arrive as
    // F10.
    KeyButtonRecord f10{viewer.main_window, 121};
    // A marker in FLTK's global key, so that the callback's restoring of it can be seen
    // afterwards.
    Fl::e_keysym = 'q';
    recorder->seen.clear();
    key_button_cb(five, &f10);
    EXPECT_EQ(taker->seen,
              (std::vector<std::string>{std::to_string(FL_KEYBOARD) + ":" + std::to_string(FL_F + 10) + ":",
                                        std::to_string(FL_KEYUP) + ":" + std::to_string(FL_F + 10) + ":"}));
    // The focused widget claimed the key, so it must not be offered to the group as a shortcut as
    // well.
    EXPECT_TRUE(recorder->seen.empty());
    EXPECT_EQ(Fl::e_keysym, 'q') << "the event globals are restored";
    // A text input has no use for F10, so this time the key goes on to the display group.
    Fl::focus(input);
    taker->seen.clear();
    key_button_cb(five, &f10);
    // the group offers a shortcut to its last child first: the one that takes keys
    EXPECT_EQ(taker->seen,
              std::vector<std::string>{std::to_string(FL_SHORTCUT) + ":" + std::to_string(FL_F + 10) + ":"});
}

} // namespace
