/*
 * Follows a device file from its text to a window layout: reading the definition, computing the
 * window geometry, placing the display and keys, and choosing the picture. The tests run from
 * tables, and a failure names its case by index. An AskRecorder stands in for the user, so the
 * exact alerts and messages, and their order, are part of what is checked. Files are written into
 * temporary directories, which is why expected texts carry %p or %d until the real path is known.
 */
#include "ask_recorder.h"
#include "common/base/ini_file.h"
#include "support/test_support.h"
#include "viewer/device_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Turns a placement into one string, so a table row can state position, size and visibility
// together, such as "55,375 30x20". A hidden placement still prints its numbers, because the
// layout gives those defined values too, such as "hidden 0,75 1x1".
std::string placed(const Placement& p)
{
    if (!p.shown)
        return "hidden " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.w) + "x" +
               std::to_string(p.h);
    return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.w) + "x" +
           std::to_string(p.h);
}

// Finds a key by its section name, so the tests need not fix its position in the table. The
// layout's keys are read with the same index, so they must stay in the order of kDeviceKeys. A
// name that is not in the table gives the table's size, which is not a valid index.
size_t keyIndex(const std::string& section)
{
    for (size_t i = 0; i < kDeviceKeys.size(); ++i)
        if (section == kDeviceKeys[i].section)
            return i;
    return kDeviceKeys.size();
}

// Writes the text as k.def and reads it back, so a second call with the same directory replaces
// the first file. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value; after a failure the caller goes on with whatever was filled in.
DeviceDefinition readDevice(const qortest::TempDir& dir, const std::string& text, qortest::AskRecorder& ask)
{
    DeviceDefinition device;
    EXPECT_TRUE(read_device_definition(dir.write("k.def", text), device, ask));
    return device;
}

TEST(DeviceFile, WindowGeometry)
{
    struct Case {
        int w, h;
        int windowW, windowH, shift;
    };
    // The window is at least 300 wide and 75 higher than the picture, and a narrower picture is
    // centred. For 200 x 400 that gives 300 x 475 with a shift of (300 - 200) / 2 = 50. The
    // division drops the remainder: width 299 shifts by 0, and width 1 by 299 / 2 = 149.
    const Case cases[] = {
        {200, 400, 300, 475, 50}, {480, 600, 480, 675, 0}, {300, 10, 300, 85, 0},
        {299, 0, 300, 75, 0},     {1, 1, 300, 76, 149},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const WindowGeometry g = window_geometry(cases[i].w, cases[i].h);
        EXPECT_EQ(g.width, cases[i].windowW) << "case " << i;
        EXPECT_EQ(g.height, cases[i].windowH) << "case " << i;
        EXPECT_EQ(g.shape_x, cases[i].shift) << "case " << i;
    }
}

TEST(DeviceFile, ReadsTerminalAndSections)
{
    qortest::TempDir dir;
    qortest::AskRecorder ask;
    const DeviceDefinition device = readDevice(
        dir, "[terminal]\nname=K480 Terminal\nmodel_id=K480\nimage=k480.png\n[terminal_display]\nx_pos=20\n",
        ask);
    EXPECT_EQ(device.name, "K480 Terminal");
    EXPECT_EQ(device.model_id, "K480");
    EXPECT_EQ(device.image, "k480.png");
    ASSERT_TRUE(device.display.has_value());
    // Positions stay text at this stage and a key that is absent stays unset, so the layout can
    // later tell a missing value from a number that needs correcting.
    EXPECT_EQ(device.display->x_pos, std::optional<std::string>("20"));
    EXPECT_FALSE(device.display->y_pos.has_value());
    EXPECT_EQ(device_title(device, false), "K480 Terminal");
    EXPECT_EQ(device_title(device, true), "K480 Terminal (HB App Mode)");

    // A file without [terminal] is still read successfully and leaves the defaults in place.
    const DeviceDefinition bare = readDevice(dir, "[other]\na=b\n", ask);
    EXPECT_EQ(bare.name, "Unknown");
    EXPECT_EQ(bare.model_id, "unknown");
    EXPECT_EQ(bare.image, "");
    // The recorder served both reads, so this shows that neither the missing y_pos nor the missing
    // [terminal] section is reported while reading.
    EXPECT_TRUE(ask.shown.empty());
}

// A device file that cannot be had is named with the reason, one alert each, and changes nothing.
TEST(DeviceFile, FailuresAreTold)
{
    qortest::TempDir dir;
    ::mkdir((dir.path() + "/folder.def").c_str(), 0700);
    const std::string huge = dir.path() + "/huge.def";
    // Truncating to a larger size extends the empty file without writing its contents, which puts
    // it one byte over the limit cheaply.
    ASSERT_EQ(::truncate(dir.write("huge.def", "").c_str(), IniFile::kMaxFileSize + 1), 0);
    struct Case {
        std::string path;
        std::string alert;
    };
    // The first three files fail before any parsing. The last one opens, but its second line has
    // no equals sign, so its alert starts with the path and gives the line number.
    const Case cases[] = {
        {dir.path() + "/none.def", "Failed to open " + dir.path() + "/none.def: No such file or directory"},
        {dir.path() + "/folder.def", "Failed to open " + dir.path() + "/folder.def: Not a regular file"},
        {huge, "Failed to open " + huge + ": File too large"},
        {dir.write("bad.def", "[terminal]\nname\n"), dir.path() + "/bad.def: Syntax error in line 2"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // A new recorder for each case lets the comparison below prove that there was exactly one
        // alert and nothing else.
        qortest::AskRecorder ask;
        DeviceDefinition untouched;
        // A marker value: a reader that cleared or partly filled the definition before failing
        // would lose it.
        untouched.name = "kept";
        EXPECT_FALSE(read_device_definition(cases[i].path, untouched, ask)) << "case " << i;
        EXPECT_EQ(ask.shown, std::vector<std::string>{"alert: " + cases[i].alert}) << "case " << i;
        EXPECT_EQ(untouched.name, "kept") << "case " << i;
    }
}

TEST(DeviceFile, Layout)
{
    // Each row gives the picture size and the sections, then the expected placements of the
    // display and of one key, and finally the expected messages in order.
    struct Case {
        int pictureW, pictureH;
        std::string sections;
        std::string display;
        std::string key5; // terminal_key_5
        std::vector<std::string> shown;
    };
    // Stands for the device file's path, which is known only once the case has its own temporary
    // directory.
    const std::string p = "%p";
    // Offsets are added to the numbers in the file: with a 200-wide picture, x_pos 10 and y_pos 20
    // land at 10 + 50 = 60 and 20 + 75 = 95. A correction comes before that addition, so x_pos 251
    // becomes 50 and is placed at 100. An absent width or height silently gives 0, whereas a
    // written 0 or negative number is raised to 1 with a message.
    const Case cases[] = {
        // a 200-wide picture: everything 50 to the right, 75 down
        {200,
         400,
         "[terminal_display]\nx_pos=10\ny_pos=20\nwidth=100\nheight=80\n[terminal_key_5]\nx_pos=5\ny_pos="
         "300\nwidth=30\nheight=20\n",
         "60,95 100x80",
         "55,375 30x20",
         {}},
        {480,
         600,
         "[terminal_display]\nx_pos=0\ny_pos=0\nwidth=480\nheight=272\n",
         "0,75 480x272",
         "hidden 0,75 1x1",
         {}},
        // a key section with only x_pos gives a 0 x 0 key; one without x_pos hides it
        {480, 600, "[terminal_display]\nx_pos=1\n[terminal_key_5]\nx_pos=7\n", "1,75 0x0", "7,75 0x0", {}},
        {480,
         600,
         "[terminal_display]\nx_pos=1\n[terminal_key_5]\ny_pos=7\nwidth=9\n",
         "1,75 0x0",
         "hidden 0,75 1x1",
         {}},
        // no [terminal_display]: hidden at (shape x, 75), 1 x 1, and alerted
        {200,
         100,
         "[terminal_key_5]\nx_pos=\n",
         "hidden 50,75 1x1",
         "hidden 50,75 1x1",
         {"alert: [terminal_display] section is missing or incorrect in %p!"}},
        // corrections, each with its message
        {480,
         600,
         "[terminal_display]\nx_pos=-5\ny_pos=-1\nwidth=0\nheight=-3\n",
         "0,75 1x1",
         "hidden 0,75 1x1",
         {"message: x_pos defined to -5 for terminal_display in %p! It will be corrected to 0.",
          "message: y_pos defined to -1 for terminal_display in %p! It will be corrected to 0.",
          "message: width defined to 0 for terminal_display in %p! It will be corrected to 1.",
          "message: height defined to -3 for terminal_display in %p! It will be corrected to 1."}},
        // a width larger than the room left is cut to it; the bounds are the shape box's window edges
        {480,
         600,
         "[terminal_display]\nx_pos=400\ny_pos=500\nwidth=200\nheight=300\n",
         "400,575 80x175",
         "hidden 0,75 1x1",
         {"message: width defined to 200 for terminal_display in %p! It will be corrected to 80.",
          "message: height defined to 300 for terminal_display in %p! It will be corrected to 175."}},
        // x beyond the box's right edge (shape x + width) goes to the box's x; y beyond 75 + height to 75
        {200,
         100,
         "[terminal_display]\nx_pos=251\ny_pos=175\n",
         "100,250 0x0",
         "hidden 50,75 1x1",
         {"message: x_pos defined to 251 for terminal_display in %p! It will be corrected to 50."}},
        {200,
         100,
         "[terminal_display]\nx_pos=250\ny_pos=176\n",
         "300,150 0x0",
         "hidden 50,75 1x1",
         {"message: y_pos defined to 176 for terminal_display in %p! It will be corrected to 75."}},
        // numbers beyond int are clamped, then corrected
        {480,
         600,
         "[terminal_display]\nx_pos=99999999999\nwidth=-99999999999\n",
         "0,75 1x0",
         "hidden 0,75 1x1",
         {"message: x_pos defined to 2147483647 for terminal_display in %p! It will be corrected to 0.",
          "message: width defined to -2147483648 for terminal_display in %p! It will be corrected to 1."}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::TempDir dir;
        qortest::AskRecorder ask;
        // Reading and layout share one recorder, so a message from either step would show up in
        // the comparison below.
        const DeviceDefinition device = readDevice(dir, "[terminal]\nname=T\n" + c.sections, ask);
        const DeviceLayout layout = layout_device(device, c.pictureW, c.pictureH, ask);
        EXPECT_EQ(placed(layout.display), c.display) << "case " << i;
        EXPECT_EQ(placed(layout.keys[keyIndex("terminal_key_5")]), c.key5) << "case " << i;
        // No case defines this key, so it must be hidden in each one. Only the word is compared,
        // since the x of a hidden key depends on the picture's width.
        EXPECT_EQ(placed(layout.keys[keyIndex("terminal_key_0")]).substr(0, 6), "hidden") << "case " << i;
        std::vector<std::string> shown = c.shown;
        // Each expected line must contain the placeholder: without it find returns npos and
        // replace throws std::out_of_range. Only the first occurrence is replaced.
        for (std::string& line : shown)
            line.replace(line.find(p), 2, device.path);
        EXPECT_EQ(ask.shown, shown) << "case " << i;
        EXPECT_EQ(layout.window.height, c.pictureH + 75) << "case " << i;
    }
}

TEST(DeviceFile, KeyTableAndModels)
{
    // Fatal on purpose, because the checks below index the table up to 24.
    ASSERT_EQ(kDeviceKeys.size(), 25u);
    EXPECT_STREQ(kDeviceKeys[0].section, "terminal_key_0");
    EXPECT_EQ(kDeviceKeys[0].code, 48);
    EXPECT_EQ(kDeviceKeys[keyIndex("terminal_key_F12")].code, 123);
    EXPECT_EQ(kDeviceKeys[keyIndex("terminal_key_cancel")].code, 27);
    EXPECT_EQ(kDeviceKeys[keyIndex("terminal_key_back")].code, 8);
    EXPECT_EQ(kDeviceKeys[24].code, 13);
    // A set drops duplicates, so 25 distinct entries mean that no two keys share a code.
    std::set<int> codes;
    for (const DeviceKey& key : kDeviceKeys)
        codes.insert(key.code);
    EXPECT_EQ(codes.size(), 25u);

    struct Case {
        std::string model;
        std::string code; // "" for none
    };
    // The lookup is case-sensitive: "K480" has a code and "k480" has none. An unknown model yields
    // no value, which value_or below turns into the empty string used in this table.
    const Case cases[] = {{"K480", "240x320C15T"},
                          {"K110", "160x120M15N"},
                          {"K421", ""},
                          {"k480", ""},
                          {"Finch", "480x272C13T"},
                          {"Heron", "800x480C13T"},
                          {"K560", "854x480C0T"},
                          {"K121", "128x32M15N"},
                          {"K430", "320x240C24N"},
                          {"K540", "240x320C21N"},
                          {"", ""}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(display_code_for_model(cases[i].model).value_or(""), cases[i].code) << "case " << i;
}

// Checks which paths are handed to the loader, and in what order, when the named image is usable,
// refused, missing or not given. The loader is a callback that accepts just the names listed in
// the case, so no real picture is decoded.
TEST(DeviceFile, Picture)
{
    struct Case {
        std::string image;              // [terminal] image
        bool havePicture;               // a picture was loaded before
        std::set<std::string> loadable; // names the loader accepts (relative to the temp dir)
        bool ok;
        std::vector<std::string> loads;
        std::vector<std::string> shown;
    };
    // The default is tried once when it loads. When it does not, it is tried a second time after
    // another message, and only then comes the alert and a false result. With no image key, a
    // picture loaded before is enough for success and the loader is not called.
    const Case cases[] = {
        // readable as written (here: an absolute name)
        {"%d/pics/shape.png", false, {"%d/pics/shape.png"}, true, {"%d/pics/shape.png"}, {}},
        // not readable as written: beside the device file
        {"shape.png", false, {"%d/dev/shape.png"}, true, {"%d/dev/shape.png"}, {}},
        // readable but not a picture: the default after a message
        {"shape.png",
         false,
         {"k480_shape.png"},
         true,
         {"%d/dev/shape.png", "k480_shape.png"},
         {"message: No shape defined yet. Using default shape instead."}},
        // nowhere: the default after the message with the system's text
        {"gone.png",
         false,
         {"k480_shape.png"},
         true,
         {"k480_shape.png"},
         {"message: Can't read gone.png: No such file or directory. Using default shape instead."}},
        {"gone.png",
         true,
         {},
         false,
         {"k480_shape.png", "k480_shape.png"},
         {"message: Can't read gone.png: No such file or directory. Using default shape instead.",
          "message: No shape defined yet. Using default shape instead.",
          "alert: Can't read default shape (k480_shape.png)."}},
        // no image key: the current picture stays
        {"", true, {}, true, {}, {"alert: image key is missing in [terminal] section of %d/dev/k.def!"}},
        {"",
         false,
         {"k480_shape.png"},
         true,
         {"k480_shape.png"},
         {"alert: image key is missing in [terminal] section of %d/dev/k.def!",
          "message: No shape defined yet. Using default shape instead."}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::TempDir dir;
        // Applied to the inputs and to the expected lists alike, so both sides name this case's
        // own directory. It works on a copy, which leaves the table unchanged.
        const auto expand = [&dir](std::string text) {
            for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d"))
                text.replace(at, 2, dir.path());
            return text;
        };
        // The content need not be a picture: these files only have to be readable, and the
        // callback below decides whether they load.
        dir.write("pics/shape.png", "x");
        dir.write("dev/shape.png", "x");
        DeviceDefinition device;
        // This file is not written. Its path serves to find images beside it and to name it in the
        // alert about a missing image key.
        device.path = dir.path() + "/dev/k.def";
        device.image = expand(c.image);
        std::vector<std::string> loads;
        qortest::AskRecorder ask;
        const bool ok = load_device_picture(
            device, c.havePicture,
            [&](const std::string& path) {
                // Noted before the decision, so refused attempts are compared as well.
                loads.push_back(path);
                for (const std::string& name : c.loadable)
                    if (expand(name) == path)
                        return true;
                return false;
            },
            ask);
        EXPECT_EQ(ok, c.ok) << "case " << i;
        // Loads and messages are kept in separate lists, so the order is checked within each list
        // but not between a load and a message.
        std::vector<std::string> wantLoads, wantShown;
        for (const std::string& s : c.loads)
            wantLoads.push_back(expand(s));
        for (const std::string& s : c.shown)
            wantShown.push_back(expand(s));
        EXPECT_EQ(loads, wantLoads) << "case " << i;
        EXPECT_EQ(ask.shown, wantShown) << "case " << i;
    }
}

} // namespace
