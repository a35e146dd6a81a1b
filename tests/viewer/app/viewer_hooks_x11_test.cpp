/*
 * Runs the viewer's hook table and script sinks against a real FLTK window on a sample terminal,
 * using files written to a temporary directory. Control enters in two ways: a dialog page with a
 * script is handed to the viewer, or a test calls the table's function pointers directly with the
 * user pointer as first argument. Both end in the state the tests read back: the printer window's
 * paper, the region's language, or the console's text buffer. The viewer, region and temporary
 * directory are shared within a test, so later checks often depend on what earlier calls left
 * behind.
 */
#include "common/fs/path.h"
#include "script/jsproc.h"
#include "support/gui/gui_test_support.h"
#include "template/script_handler.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/region_dialog.h"
#include "viewer/app/viewer.h"
#include "viewer/app/viewer_hooks.h"
#include "viewer/files/region_view.h"
#include "viewer/printer/printer_widget.h"
#include "viewer/printer/printer_window.h"
#include "viewer/tools/console.h"
#include "viewer_x11_support.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/x.H>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::runCommand;
using qortest::shellQuote;
using Values = std::map<std::string, std::string>;

// The lambda runs while this file's statics are initialised, so both environment variables are
// settled before a test body starts. The final 1 makes setenv replace a value inherited from the
// caller's shell.
const bool kFontsSet = [] {
    setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
    unsetenv("ZOOM");
    return true;
}();

const char kReceipt[] = "<html><body><p style=\"font-size:40px\">RECEIPT %s</p></body></html>";

// The markup holds double quotes but no single ones, so the result can be pasted into a
// single-quoted script string. A marker containing an apostrophe would end that string early.
std::string receipt(const std::string& marker)
{
    std::string text = kReceipt;
    text.replace(text.find("%s"), 2, marker);
    return text;
}

// A window on the sample terminal, its gui.ini in <dir>/conf: the hooks' directory, with the print
// directory <dir>/print beside it; the script host on "js" with the viewer's sinks.
class ViewerHooksTest : public qortest::ViewerWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpOnTheSampleTerminal())
            return;
        viewer.config_path = dir.write("conf/gui.ini", "[layout]\n0=0 0 -1 -1\n");
        // Derived from the config path rather than spelled out again, so comparisons with the
        // hooks' directories use the same form of the path.
        conf = qorhtml::dirName(viewer.config_path);
        dir.write("conf/de.ctlg", "hello=Hallo\n");
        dir.write("print/print.css", "p { margin: 0 }\n");
        qorhtml::register_script_handler("js", js::processScript, nullptr);
        install_script_sinks();
        hooks = viewer_hook_table();
        // The table carries the pointer but does not pass it by itself: each call below hands
        // hooks.user over explicitly.
        hooks.user = &user;
    }
    void TearDown() override
    {
        // Sinks and handler are registered through free functions, not held by the fixture, so
        // they are cleared before the base class tears the viewer down.
        js::setLogCallback(nullptr, nullptr);
        js::setLogAtCallback(nullptr, nullptr);
        js::setNotifyCallback(nullptr, nullptr);
        qorhtml::register_script_handler("js", nullptr, nullptr);
        ViewerWindowTest::TearDown();
    }
    std::string conf;
    RegionView region;
    // Points into the fixture itself, so it owns nothing and is valid just as long as the test
    // object.
    HookUser user{&viewer, &region};
    qorhtml::ExtContext hooks{};
};

// A dialog whose script prints a receipt opens "Printer Output" with the receipt on its paper.
TEST_F(ViewerHooksTest, DialogScriptThatPrintsOpensPrinterOutput)
{
    // The output window is made on demand: there is none until something prints.
    EXPECT_EQ(printer_output_window(viewer), nullptr);
    const std::string dialog = dir.write("conf/pay.html", "<?js printer.printHTML('" + receipt("0042") +
                                                              "', {}, 0); ?><html><body>paid</body></html>");
    take_dialog_path(viewer, dialog);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>());
    PrinterWindow* printer = printer_output_window(viewer);
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(qortest::show_and_wait(*printer->window));
    // one of them: the process that ran the cases before this one may still show its own
    const qortest::ProcessResult found = runCommand("xdotool search --name '^Printer Output$'");
    bool ours = false;
    // xdotool prints one decimal window id per line, which is compared with the X id FLTK holds
    // for this window.
    for (const std::string& line : qortest::splitLines(found.out))
        ours = ours || std::strtoul(line.c_str(), nullptr, 10) == fl_xid(printer->window);
    EXPECT_TRUE(ours) << found.out;
    EXPECT_EQ(printer->widget->paper().width(), 384u);
    // One line of 40px text must be taller than 30 pixels even with the paragraph margin removed,
    // while a blank paper has height 0.
    EXPECT_GT(printer->widget->paper().height(), 30u);
    EXPECT_EQ(printer->widget->basedir(), conf);

    qortest::TempDir shots;
    const std::string png = shots.path() + "/printer.png";
    ASSERT_EQ(runCommand("import -window " + std::to_string(fl_xid(printer->window)) + " " + shellQuote(png))
                  .status,
              0);
    EXPECT_EQ(runCommand("identify -format '%w %h' " + shellQuote(png)).out, "400 600");

    // the next print replaces the paper in the same window
    const size_t first = printer->widget->paper().height();
    dir.write("print/long.html", "<html><body><div style=\"height:900px\">x</div></body></html>");
    // The 900px block makes the second paper taller than a single 40px line whatever the font
    // metrics are.
    dir.write("conf/again.html",
              "<?js printer.printURL('long.html', {}, 0); ?><html><body>again</body></html>");
    take_dialog_path(viewer, qorhtml::joinPath(conf, "again.html"));
    EXPECT_EQ(printer_output_window(viewer), printer);
    EXPECT_GT(printer->widget->paper().height(), first);
}

// Languages and texts of the region, and the directories, in and out of application mode.
TEST_F(ViewerHooksTest, LanguagesAndDirectories)
{
    struct Case {
        const char* code;
        int want;
        const char* language;
        const char* hello;
    };
    // The rows run in order on one region. "DE" and "deu" return 0 yet leave the language empty,
    // so the text falls back to "hi". "fr" has no catalog and returns -1, but the code is still
    // kept as the language. The second "de" shows that a failure does not block a later load, and
    // "" then clears it again.
    const std::vector<Case> cases = {
        {"de", 0, "de", "Hallo"}, {"DE", 0, "", "hi"},      {"deu", 0, "", "hi"},
        {"fr", -1, "fr", "hi"},   {"de", 0, "de", "Hallo"}, {"", 0, "", "hi"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(hooks.setLanguage(hooks.user, cases[i].code), cases[i].want) << "case " << i;
        EXPECT_EQ(hooks.getLanguage(hooks.user), cases[i].language) << "case " << i;
        EXPECT_EQ(hooks.getText(hooks.user, "hello", "hi"), cases[i].hello) << "case " << i;
    }
    EXPECT_EQ(hooks.setLanguage(nullptr, "de"), -1);
    EXPECT_EQ(hooks.getLanguage(nullptr), "");
    EXPECT_EQ(hooks.getText(nullptr, "hello", "hi"), "hi");

    int width = 0;
    EXPECT_EQ(hooks.getPrinterProperty(hooks.user, "PIXEL_WIDTH", &width), 0);
    EXPECT_EQ(width, 384);
    // The 7 is a marker: a property name in the wrong case must fail without touching the output
    // value.
    width = 7;
    EXPECT_EQ(hooks.getPrinterProperty(hooks.user, "pixel_width", &width), -21);
    EXPECT_EQ(width, 7);

    EXPECT_EQ(hooks.version, 4);
    EXPECT_FALSE(hooks.isAppMode(hooks.user));
    EXPECT_EQ(hooks.getAppDir(hooks.user), "");
    // The module directory is a sibling of the config directory: dir/conf gives dir/modules, and
    // below app/shop/default gives app/shop/modules.
    EXPECT_EQ(hooks.getModuleDir(hooks.user), qorhtml::joinPath(dir.path(), "modules"));
    EXPECT_EQ(hooks.getConfigDir(hooks.user), conf);

    // The hooks read these fields at call time, so switching mode needs no new table.
    viewer.app_mode = true;
    viewer.app_resource_dir = qorhtml::joinPath(dir.path(), "app/shop/default");
    viewer.app_flash_dir = qorhtml::joinPath(dir.path(), "app/flash/shop");
    EXPECT_TRUE(hooks.isAppMode(hooks.user));
    EXPECT_EQ(hooks.getAppDir(hooks.user), viewer.app_flash_dir);
    EXPECT_EQ(hooks.getModuleDir(hooks.user), qorhtml::joinPath(dir.path(), "app/shop/modules"));
    EXPECT_EQ(hooks.getConfigDir(hooks.user), viewer.app_resource_dir);
    // the language catalogs now come from the resource directory
    EXPECT_EQ(hooks.setLanguage(hooks.user, "de"), -1);
    // Written only after the failed call, so the success that follows shows the failure is not
    // remembered. "Servus" instead of "Hallo" tells which directory was read.
    dir.write("app/shop/default/de.ctlg", "hello=Servus\n");
    EXPECT_EQ(hooks.setLanguage(hooks.user, "de"), 0);
    EXPECT_EQ(hooks.getText(hooks.user, "hello", "hi"), "Servus");
}

// Print paths: backslashes read as slashes below the print directory; every way out refused with
// -23 before anything is read or printed.
TEST_F(ViewerHooksTest, PrintPaths)
{
    dir.write("print/a/b.html", "<html><body><p>ITEM B</p><img src=\"logo.png\"></body></html>");
    // Both secret files exist, so a refusal comes from the path and not from a missing file, which
    // would return 0.
    dir.write("secret.html", "<html><body>SECRET</body></html>");
    dir.write("conf/secret.html", "<html><body>SECRET</body></html>");
    struct Case {
        const char* url;
        int want;
    };
    // "a/../../secret.html" goes down one level and up two, landing beside the print directory.
    // "a/.." stays inside but names the print directory itself, and is refused too.
    const std::vector<Case> cases = {
        {"a\\b.html", 0},
        {"a/b.html", 0},
        {"/x", -23},
        {"c:x", -23},
        {"../secret.html", -23},
        {"a/../../secret.html", -23},
        {"a/..", -23},
        {"", -23},
        {"..\\conf\\secret.html", -23},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string page;
        EXPECT_EQ(hooks.getHTMLURL(hooks.user, cases[i].url, {}, page), cases[i].want) << "case " << i;
        if (cases[i].want == 0) {
            EXPECT_NE(page.find("ITEM B"), std::string::npos) << "case " << i << ": " << page;
        } else {
            EXPECT_EQ(page, "") << "case " << i;
        }
    }
    // the page requests make the window but do not show it; refused prints leave the paper alone
    ASSERT_NE(printer_output_window(viewer), nullptr);
    PrinterWindow& printer = *printer_output_window(viewer);
    EXPECT_FALSE(printer.window->shown());
    // Only refused paths are tried here, because a good one would fill the paper and spoil the
    // height check of 0.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].want != 0) {
            EXPECT_EQ(hooks.printURL(hooks.user, cases[i].url, {}, false), -23) << "case " << i;
        }
    }
    EXPECT_EQ(printer.widget->paper().height(), 0u);
    EXPECT_FALSE(printer.window->shown());
    EXPECT_EQ(hooks.printURL(hooks.user, "a\\b.html", {}, false), 0);
    EXPECT_GT(printer.widget->paper().height(), 0u);
    EXPECT_TRUE(printer.window->shown());
    // a file that cannot be read prints as an empty receipt
    EXPECT_EQ(hooks.printURL(hooks.user, "missing.html", {}, false), 0);
    // The paper had content from the print just before, so height 0 shows it was replaced, not
    // left standing.
    EXPECT_EQ(printer.widget->paper().height(), 0u);

    // values reach the receipt's template pass; a nested script runs in the printed page
    std::string page;
    // The script joins 'N' and 'ESTED', so finding the whole word proves it ran and was not copied
    // through as source text.
    EXPECT_EQ(hooks.getHTML(hooks.user,
                            "<html><body><?var total?> <?js print('N' + 'ESTED'); ?></body></html>",
                            {{"total", "12.50"}}, page),
              0);
    EXPECT_NE(page.find("12.50"), std::string::npos) << page;
    EXPECT_NE(page.find("NESTED"), std::string::npos) << page;
    EXPECT_EQ(page.find("<?"), std::string::npos) << page;
}

// console.log, application log records and notifications land in the JavaScript console, once it
// exists; before, they are dropped.
TEST_F(ViewerHooksTest, ScriptSinksWriteTheConsole)
{
    const std::string dialog =
        dir.write("conf/log.html", "<?js console.log('hello console'); log.logAt(3, 'E42', 'DISK', 'full');"
                                   " log.info('started', 'v2'); notify('host', 'paid', '{\"a\":1}', 5); ?>"
                                   "<html><body>x</body></html>");
    // The first run has no console to write to and must not create one.
    take_dialog_path(viewer, dialog);
    EXPECT_EQ(console(), nullptr);
    Console& shown = open_console();
    take_dialog_path(viewer, dialog);
    // Fl_Text_Buffer::text() returns a malloc'd copy that the caller owns, hence std::free as the
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> text(shown.buffer.text(), std::free);
    const std::string shownText = text.get();
    // The fourth block stops after "Data: ", so the layout of the JSON payload is left open. The
    // flags argument 5 appears as 0x5.
    const std::vector<std::string> blocks = {
        "hello console",
        "Send APP_ERROR log:\n   error code: E42\n   error name: DISK\n   message: full\n\n",
        "Send APP_INFO log:\n   message: started\n   details: v2\n\n",
        "Send notification 'paid' to 'host'\nData: ",
        "Flags: 0x5\n",
    };
    // Each search starts where the last match ended, so the blocks must appear in this order. Had
    // the first run been kept, its blocks would match first and a second "hello console" would
    // remain beyond this position.
    size_t at = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t found = shownText.find(blocks[i], at);
        ASSERT_NE(found, std::string::npos) << "block " << i << " in order in:\n" << shownText;
        at = found + blocks[i].size();
    }
    EXPECT_EQ(shownText.find("hello console", at), std::string::npos) << "the first pass was dropped";
    EXPECT_EQ(ask.alerts(), std::vector<std::string>());
}

} // namespace
