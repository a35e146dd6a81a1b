#include "support/gui/gui_test_support.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/screenshot.h"
#include "viewer/app/viewer.h"
#include "viewer/files/device_file.h"
#include "viewer/files/region_view.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/x.H>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::ViewerWindowTest;

std::string box(const Fl_Widget* w)
{
    return std::to_string(w->x()) + "," + std::to_string(w->y()) + " " + std::to_string(w->w()) + "x" +
           std::to_string(w->h()) + (w->visible() ? "" : " hidden") + (w->active() ? "" : " inactive");
}

Fl_Button* key(const Viewer& viewer, const char* section)
{
    for (size_t i = 0; i < kDeviceKeys.size(); ++i)
        if (std::string(section) == kDeviceKeys[i].section)
            return viewer.key_buttons[i];
    return nullptr;
}

const char* const kDisplay = "[terminal_display]\nx_pos=10\ny_pos=20\nwidth=100\nheight=80\n";

using DeviceWindowTest = ViewerWindowTest;

// The window around the picture as the X server has it: narrow pictures centred in 300 pixels.
TEST_F(DeviceWindowTest, GeometryFollowsThePicture)
{
    struct Case {
        int w, h;
        const char* window;
        const char* shape;
        const char* display;
    };
    const Case cases[] = {
        {200, 400, "300x475", "50,75 200x400", "60,95 100x80"},
        {480, 300, "480x375", "0,75 480x300", "10,95 100x80"},
        {300, 120, "300x195", "0,75 300x120", "10,95 100x80"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string name = "p" + std::to_string(i);
        qortest::write_picture(dir, name + ".png", cases[i].w, cases[i].h);
        read_device_file(viewer, dir.write(name + ".def", "[terminal]\nname=T" + std::to_string(i) +
                                                              "\nimage=" + name + ".png\n" + kDisplay));
        EXPECT_EQ(qortest::xwininfo_size(fl_xid(viewer.main_window)), cases[i].window) << "case " << i;
        EXPECT_EQ(box(viewer.shape_box), cases[i].shape) << "case " << i;
        EXPECT_EQ(box(viewer.display_group), cases[i].display) << "case " << i;
        EXPECT_EQ(viewer.main_window->label(), "T" + std::to_string(i)) << "case " << i;
        // the controls follow the width
        EXPECT_EQ(viewer.main_menu->w(), viewer.main_window->w()) << "case " << i;
        EXPECT_EQ(box(viewer.connect_button), std::to_string(viewer.main_window->w() - 25) + ",25 25x25")
            << "case " << i;
    }
    EXPECT_TRUE(ask.shown.empty()) << ask.shown[0];
}

TEST_F(DeviceWindowTest, KeysAndCorrections)
{
    qortest::write_picture(dir, "p.png", 200, 400);
    read_device_file(viewer,
                     dir.write("k.def", "[terminal]\nimage=p.png\n"
                                        "[terminal_display]\nx_pos=-5\ny_pos=10\nwidth=500\nheight=50\n"
                                        "[terminal_key_1]\nx_pos=20\ny_pos=30\nwidth=40\nheight=20\n"
                                        "[terminal_key_2]\ny_pos=30\nwidth=40\nheight=20\n"
                                        "[terminal_key_3]\nx_pos=7\n"
                                        "[terminal_key_4]\nx_pos=0\ny_pos=470\n"
                                        "[terminal_key_5]\nx_pos=0\ny_pos=480\n"));
    const std::string path = dir.path() + "/k.def";
    EXPECT_EQ(
        ask.shown,
        (std::vector<std::string>{
            "message: x_pos defined to -5 for terminal_display in " + path + "! It will be corrected to 0.",
            "message: width defined to 500 for terminal_display in " + path +
                "! It will be corrected to 250.",
            // the y bound is the shape box's bottom in the window: 75 beyond the picture
            "message: y_pos defined to 480 for terminal_key_5 in " + path + "! It will be corrected to 75.",
        }));
    EXPECT_EQ(box(viewer.display_group), "50,85 250x50");
    EXPECT_EQ(box(key(viewer, "terminal_key_1")), "70,105 40x20");
    EXPECT_EQ(box(key(viewer, "terminal_key_2")), "50,75 1x1 hidden inactive"); // no x_pos: hidden
    EXPECT_EQ(box(key(viewer, "terminal_key_3")), "57,75 0x0");                 // only x_pos: 0 x 0
    EXPECT_EQ(box(key(viewer, "terminal_key_4")), "50,545 0x0"); // 470 lies below the 400-pixel picture
    EXPECT_EQ(box(key(viewer, "terminal_key_5")), "50,150 0x0");
    EXPECT_EQ(box(key(viewer, "terminal_key_return")), "50,75 1x1 hidden inactive");
    EXPECT_EQ(viewer.main_window->label(), std::string("Unknown"));
    // the key buttons draw nothing and never take the focus
    EXPECT_EQ(key(viewer, "terminal_key_1")->box(), FL_NO_BOX);
    EXPECT_FALSE(key(viewer, "terminal_key_1")->visible_focus());
    const auto* record = static_cast<KeyButtonRecord*>(key(viewer, "terminal_key_cancel")->user_data());
    EXPECT_EQ(record->code, 27);
    EXPECT_EQ(record->window, viewer.main_window);
}

TEST_F(DeviceWindowTest, ModelTable)
{
    qortest::write_picture(dir, "p.png", 300, 300);
    const char* const body = "\nimage=p.png\n[terminal_display]\nx_pos=0\n";
    read_device_file(viewer, dir.write("a.def", std::string("[terminal]\nmodel_id=K480") + body));
    EXPECT_EQ(viewer.terminal_model_id, "K480");
    EXPECT_EQ(viewer.display_code, "240x320C15T");
    read_device_file(viewer, dir.write("b.def", std::string("[terminal]\nmodel_id=Heron") + body));
    EXPECT_EQ(viewer.display_code, "800x480C13T");
    // a model the table does not know keeps the previous display code
    read_device_file(viewer, dir.write("c.def", std::string("[terminal]\nmodel_id=X1") + body));
    EXPECT_EQ(viewer.terminal_model_id, "X1");
    EXPECT_EQ(viewer.display_code, "800x480C13T");
}

// Without [terminal_display] the display group hides at (shape x, 75), 1 x 1, and a screenshot
// is that single pixel.
TEST_F(DeviceWindowTest, NoDisplaySection)
{
    qortest::write_picture(dir, "p.png", 200, 300);
    read_device_file(viewer, dir.write("k.def", "[terminal]\nimage=p.png\n"));
    EXPECT_EQ(ask.alerts(),
              std::vector<std::string>{"[terminal_display] section is missing or incorrect in " + dir.path() +
                                       "/k.def!"});
    EXPECT_EQ(box(viewer.display_group), "50,75 1x1 hidden inactive");
    const std::string shot = dir.path() + "/shot.png";
    write_screenshot(new ScreenshotRequest{&viewer, shot});
    EXPECT_EQ(qortest::identify(shot), "1 1 8 sRGB");
}

// The y bound lies 75 pixels beyond the picture, so a display may reach below the window: the
// screenshot still has all of it.
TEST_F(DeviceWindowTest, DisplayBelowTheWindow)
{
    qortest::write_picture(dir, "p.png", 300, 200);
    read_device_file(viewer,
                     dir.write("k.def", "[terminal]\nimage=p.png\n"
                                        "[terminal_display]\nx_pos=10\ny_pos=250\nwidth=100\nheight=20\n"));
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_EQ(viewer.main_window->h(), 275);
    EXPECT_EQ(box(viewer.display_group), "10,325 100x20");
    install_default_region(viewer);
    viewer.regions[0].group->begin();
    new Fl_Box(FL_FLAT_BOX, 10, 325, 100, 20, nullptr);
    viewer.regions[0].group->child(0)->color(fl_rgb_color(0, 200, 0));
    viewer.regions[0].group->end();
    const std::string shot = dir.path() + "/shot.png";
    write_screenshot(new ScreenshotRequest{&viewer, shot});
    EXPECT_EQ(qortest::identify(shot), "100 20 8 sRGB");
    EXPECT_EQ(
        qortest::runCommand("convert " + qortest::shellQuote(shot) + " -format '%[pixel:p{99,19}]' info:")
            .out,
        "srgb(0,200,0)");
}

// An unreadable device file changes nothing and says which file and why; a picture that cannot be
// had keeps the window as it was, without drawing a picture that is gone. Neither counts as loaded.
TEST_F(DeviceWindowTest, FailuresKeepTheWindow)
{
    qortest::write_picture(dir, "p.png", 200, 300);
    EXPECT_TRUE(
        read_device_file(viewer, dir.write("k.def", "[terminal]\nimage=p.png\n" + std::string(kDisplay))));
    const std::string before = box(viewer.main_window) + box(viewer.display_group);
    EXPECT_FALSE(read_device_file(viewer, dir.path() + "/missing.def"));
    EXPECT_EQ(box(viewer.main_window) + box(viewer.display_group), before);
    EXPECT_EQ(ask.shown, std::vector<std::string>{"alert: Failed to open " + dir.path() +
                                                  "/missing.def: No such file or directory"});
    // unless nobody asked for that device
    ask.shown.clear();
    EXPECT_FALSE(read_device_file(viewer, dir.path() + "/missing.def", DeviceAlerts::Silent));
    EXPECT_TRUE(ask.shown.empty());

    // neither the picture nor the default shape (the working directory has no k480_shape.png)
    EXPECT_FALSE(read_device_file(
        viewer, dir.write("bad.def", "[terminal]\nimage=nothing.png\n" + std::string(kDisplay))));
    EXPECT_EQ(box(viewer.main_window) + box(viewer.display_group), before);
    ASSERT_EQ(ask.shown.size(), 3u);
    EXPECT_EQ(ask.shown[0],
              "message: Can't read nothing.png: No such file or directory. Using default shape instead.");
    EXPECT_EQ(ask.shown[1], "message: No shape defined yet. Using default shape instead.");
    EXPECT_EQ(ask.shown[2], "alert: Can't read default shape (k480_shape.png).");
    EXPECT_EQ(viewer.device_picture, nullptr);
    EXPECT_EQ(viewer.shape_box->image(), nullptr);
    EXPECT_TRUE(qortest::redraw_and_wait(*viewer.main_window));

    // a picture that claims 20000 x 20000 pixels is refused before anything of its size is made
    qortest::runPython(
        "import struct, sys, zlib\n"
        "def chunk(kind, body):\n"
        "    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))\n"
        "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', "
        "20000, "
        "20000, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(b'\\0' * 100)) + chunk(b'IEND', b''))\n",
        "", qortest::shellQuote(dir.path() + "/huge.png"));
    ask.shown.clear();
    read_device_file(viewer, dir.write("huge.def", "[terminal]\nimage=huge.png\n" + std::string(kDisplay)));
    EXPECT_EQ(ask.shown,
              (std::vector<std::string>{"message: No shape defined yet. Using default shape instead.",
                                        "alert: Can't read default shape (k480_shape.png)."}));
    EXPECT_EQ(box(viewer.main_window) + box(viewer.display_group), before);
}

// Where a device's problems go: into the boxes; into the boxes with each alert on standard error
// too; or, while a start that writes a screenshot runs, on standard error alone (a box would hold
// the start until a person closed it).
TEST_F(DeviceWindowTest, ReportsGoWhereTheStartWantsThem)
{
    struct Case {
        DeviceReports reports;
        std::vector<std::string> shown; // the boxes
        std::string err;                // standard error
    };
    const std::string missing = dir.path() + "/missing.def";
    // a device without a picture, before any picture was loaded: nothing to lay out
    const std::string pictureless =
        dir.write("nopicture.def", "[terminal]\nimage=\n" + std::string(kDisplay));
    const std::string failed = "Failed to open " + missing + ": No such file or directory";
    const std::string noKey = "image key is missing in [terminal] section of " + pictureless + "!";
    const std::string noShape = "No shape defined yet. Using default shape instead.";
    const std::string noDefault = "Can't read default shape (k480_shape.png).";
    const Case cases[] = {
        {DeviceReports::Boxes,
         {"alert: " + failed, "alert: " + noKey, "message: " + noShape, "alert: " + noDefault},
         ""},
        {DeviceReports::BoxesAndStderr,
         {"alert: " + failed, "alert: " + noKey, "message: " + noShape, "alert: " + noDefault},
         failed + "\n" + noKey + "\n" + noDefault + "\n"},
        {DeviceReports::StderrOnly, {}, failed + "\n" + noKey + "\n" + noShape + "\n" + noDefault + "\n"},
    };
    for (const Case& c : cases) {
        ask.shown.clear();
        viewer.device_reports = c.reports;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_device_file(viewer, missing));
        EXPECT_FALSE(read_device_file(viewer, pictureless));
        // a device nobody asked for says nothing anywhere
        EXPECT_FALSE(read_device_file(viewer, missing, DeviceAlerts::Silent));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ask.shown, c.shown) << static_cast<int>(c.reports);
        EXPECT_EQ(err, c.err) << static_cast<int>(c.reports);
    }
    viewer.device_reports = DeviceReports::Boxes;
}

} // namespace
