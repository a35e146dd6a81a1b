/*
 * Writes pictures of the viewer's display and checks them with command line tools for size, colour
 * format and pixels. The fixture fills region 0 with two boxes of known colour, and shoot() writes
 * a picture directly, while the camera button test goes through the file question and waits for
 * the event loop. Two tests repeat a picture with another window on top, since the result must not
 * depend on what the screen shows. The last test uses the plain window fixture and a real dialog,
 * compared with a stored picture.
 */
#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "support/gui/gui_test_support.h"
#include "support/log_capture.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/file_chooser.h"
#include "viewer/app/main_window.h"
#include "viewer/app/open_request.h"
#include "viewer/app/screenshot.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::ViewerWindowTest;

// Any failure of stat counts as absent. True tells only that the path is there, not that the
// picture in it is complete.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The sample terminal with a region group that shows two coloured boxes.
class ScreenshotTest : public ViewerWindowTest {
protected:
    void SetUp() override
    {
        // Without the sample terminal there may be no region group to fill, so the rest is left
        // out.
        if (!setUpOnTheSampleTerminal())
            return;
        Fl_Group* group = viewer.regions[0].group;
        group->begin();
        // FLTK places widgets relative to the window, not to the group, so the group's corner is
        // added. This box covers the first 100 rows and the next one the rest, 220 rows of the 320
        // high display.
        auto* top = new Fl_Box(FL_FLAT_BOX, group->x(), group->y(), group->w(), 100, "top");
        top->color(fl_rgb_color(200, 30, 30));
        auto* rest =
            new Fl_Box(FL_FLAT_BOX, group->x(), group->y() + 100, group->w(), group->h() - 100, nullptr);
        rest->color(fl_rgb_color(30, 30, 200));
        group->end();
        // The boxes are added after the window came up, so a new drawing is awaited before a test
        // starts.
        ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window));
    }

    // Returns the path whether or not the picture could be written, so the caller has to check the
    // file.
    std::string shoot(const std::string& name)
    {
        const std::string path = dir.path() + "/" + name;
        // The request is handed over: nothing here uses or deletes it afterwards. The picture is
        // expected on disk when the call returns.
        write_screenshot(new ScreenshotRequest{&viewer, path});
        return path;
    }
};

TEST_F(ScreenshotTest, DisplayGroupAsEightBitRgb)
{
    // Nothing may have been reported while the window was set up.
    EXPECT_TRUE(ask.shown.empty());
    const std::string shot = shoot("shot.png");
    EXPECT_EQ(qortest::identify(shot), "240 320 8 sRGB");
    // Asks a second tool for the stored format: 24-bit RGB means three channels of 8 bits, so no
    // palette and no alpha channel.
    const qortest::ProcessResult check = qortest::runCommand("pngcheck " + qortest::shellQuote(shot));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("(240x320, 24-bit RGB, non-interlaced"), std::string::npos) << check.out;
    // probes: the top box, the box below it
    const qortest::ProcessResult pixels = qortest::runCommand(
        "convert " + qortest::shellQuote(shot) + " -format '%[pixel:p{5,90}] %[pixel:p{5,300}]' info:");
    // Row 90 lies in the top box (rows 0 to 99) and row 300 in the lower one; column 5 keeps clear
    // of the centred label.
    EXPECT_EQ(pixels.out, "srgb(200,30,30) srgb(30,30,200)");
}

// Drawn afresh off-screen: a window over the viewer does not reach the picture.
TEST_F(ScreenshotTest, CoveredWindowGivesTheSamePicture)
{
    // The picture to compare with has to be taken before the cover is shown.
    const std::string clear = shoot("clear.png");
    Fl_Double_Window cover(viewer.main_window->x(), viewer.main_window->y(), viewer.main_window->w(),
                           viewer.main_window->h());
    cover.color(FL_GREEN);
    // Closes the window as FLTK's current group, so that widgets made later do not land in it.
    cover.end();
    ASSERT_TRUE(qortest::show_and_wait(cover));
    const std::string covered = shoot("covered.png");
    // The AE metric counts differing pixels. compare prints it to the error stream, hence the
    // redirection, and "null:" drops the difference picture.
    const qortest::ProcessResult diff =
        qortest::runCommand("/usr/bin/compare -metric AE " + qortest::shellQuote(clear) + " " +
                            qortest::shellQuote(covered) + " null: 2>&1");
    EXPECT_EQ(diff.out, "0");
}

TEST_F(ScreenshotTest, FailedWriteIsLogged)
{
    // The capture starts before the write, or the line would be missed.
    qortest::LogCapture log(dir.path() + "/log.txt");
    const std::string target = dir.path() + "/missing/shot.png";
    write_screenshot(new ScreenshotRequest{&viewer, target});
    EXPECT_FALSE(exists(target));
    // Exactly one line, with the path and the system's reason, here the missing folder.
    EXPECT_EQ(log.count("screenshot " + target + " not written: No such file or directory"), 1);
}

// The camera button proposes a name after the dialog path, remembers the folder and writes the
// picture from the event loop.
TEST_F(ScreenshotTest, CameraButton)
{
    struct Case {
        const char* path;
        const char* proposed;
    };
    // The proposed name is the part after the last slash or backslash with its ending replaced by
    // .png. A name without an ending gets it added, and an empty path leaves only ".png".
    const Case cases[] = {{"/dlg/menu.html", "menu.png"},
                          {"D:\\dlg\\menu.html", "menu.png"},
                          {"page", "page.png"},
                          {"", ".png"}};
    const std::string folder = dir.path() + "/shots";
    // Made beforehand, because a picture cannot be written into a folder that is missing.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        viewer.dialog_path_input->value(cases[i].path);
        std::string preset;
        set_file_asker([&](const FileQuestion& question) {
            preset = question.preset;
            EXPECT_STREQ(question.title, "Filename");
            EXPECT_STREQ(question.filter, "PNG Image\t*.png\n");
            EXPECT_TRUE(question.save);
            EXPECT_FALSE(viewer.screenshot_button->active()); // busy while it asks
            return std::optional<std::string>(folder + "/" + std::to_string(i) + ".png");
        });
        screenshot_button_cb(viewer.screenshot_button, viewer.main_window);
        // the proposed name in the folder of the last screenshot ("." before the first)
        EXPECT_EQ(preset, qorhtml::joinPath(i == 0 ? "." : folder, cases[i].proposed)) << "case " << i;
        const std::string shot = folder + "/" + std::to_string(i) + ".png";
        // The callback returns before the picture is written, so the file is waited for.
        EXPECT_TRUE(qortest::wait_until([&] { return exists(shot); })) << "case " << i;
        EXPECT_TRUE(viewer.screenshot_button->active());
    }
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_png_dir", ""), folder);

    // cancelled: nothing written, the folder stays
    set_file_asker([](const FileQuestion&) { return std::optional<std::string>(); });
    // The empty answer stands for a cancelled question.
    screenshot_button_cb(viewer.screenshot_button, viewer.main_window);
    EXPECT_EQ(viewer_settings().get("Config", "default_png_dir", ""), folder);
    set_file_asker(nullptr);
}

// The sample dialog as the viewer shows it: the picture the dialog widget draws of it (the golden of
// the sample dialogs), whether or not a window covers the viewer.
TEST_F(ViewerWindowTest, SampleDialogScreenshot)
{
    // The plain fixture has no device yet: the device comes first, then its default region, then
    // the dialog to show in it.
    read_device_file(viewer, qortest::sourcePath("viewer/data/k480_shape.def"));
    install_default_region(viewer);
    const std::string page = qortest::sourcePath("tests/data/dialogs/menu.html");
    open_request(viewer, nullptr, nullptr, nullptr, &page);
    ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window));
    // Created once but shown only in the second round, so menu0.png is taken uncovered and
    // menu1.png covered.
    Fl_Double_Window cover(viewer.main_window->x(), viewer.main_window->y(), viewer.main_window->w(),
                           viewer.main_window->h());
    cover.end();
    for (int covered = 0; covered < 2; ++covered) {
        if (covered) {
            ASSERT_TRUE(qortest::show_and_wait(cover));
        }
        const std::string shot = dir.path() + "/menu" + std::to_string(covered) + ".png";
        write_screenshot(new ScreenshotRequest{&viewer, shot});
        EXPECT_EQ(qortest::identify(shot), "240 320 8 sRGB");
        // Colours up to 2% apart count as equal here, unlike in the comparison of two fresh
        // pictures above; beyond that not one pixel may differ.
        const qortest::ProcessResult diff = qortest::runCommand(
            "/usr/bin/compare -metric AE -fuzz 2% " + qortest::shellQuote(shot) + " " +
            qortest::shellQuote(qortest::sourcePath("tests/data/dialogs/menu.screen.png")) + " null: 2>&1");
        EXPECT_EQ(diff.out, "0") << "covered " << covered;
    }
    EXPECT_TRUE(ask.shown.empty());
}

} // namespace
