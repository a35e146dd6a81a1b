#include "panelscope_process.h"

#include "common/base/ini_file.h"
#include "ipc/json.h"
#include "service/fake_display.h"
#include "support/golden_png.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The viewer's road as a user walks it, each program a process of its own on the display of
// scripts/with-xvfb.sh: panelscope over a fixture tree (tests/e2e/viewer/tree: gui.ini with two
// regions, dialogs with their test data, the print folder), its settings in a temporary APPDATA
// and HOME, its own command port; the display server tests/peers/fake_guisvc.py on a loopback
// address of its own. Every process is stopped by its pid when its object goes, also on failure.
namespace {

using qortest::Instance;
using qortest::ProcessResult;
using qortest::runCommand;
using qortest::shellQuote;
using qortest::sourcePath;
using qortest::TempDir;
using qortest::ViewerUser;
using qortest::waitFor;

const char* const kTitle = "E2E terminal";

// The terminal answers the dialog that waits for the card twice: values updated (-303), then the
// final result 5 after 200 ms, as a terminal with a card already in the reader (a single answer
// within 250 ms: the next dialog reaches the terminal at once); every other dialog stays open on
// the terminal (no reply), so that nothing is re-armed in a loop.
const char* const kScenario = "{\"action\":\"form\",\"text\":\"Wait for card\",\"times\":1,\"steps\":["
                              "{\"reply\":{\"result\":-303,\"value\":{\"status\":\"card\"}}},"
                              "{\"after_ms\":200,\"reply\":{\"result\":5,\"value\":{\"auth\":\"A1B2\"}}}]}\n"
                              "{\"action\":\"form\",\"steps\":[]}\n";

// The fixture tree copied into a folder of the test's own, with a device file whose picture is the
// sample terminal's.
std::string makeTree(const TempDir& dir)
{
    const std::string tree = dir.path() + "/tree";
    EXPECT_EQ(runCommand("cp -R " + shellQuote(sourcePath("tests/e2e/viewer/tree")) + " " + shellQuote(tree))
                  .status,
              0);
    std::string device;
    for (const std::string& line :
         qortest::splitLines(qortest::readFile(sourcePath("viewer/data/k480_shape.def")))) {
        if (line.rfind("name=", 0) == 0)
            device += std::string("name=") + kTitle + "\n";
        else if (line.rfind("image=", 0) == 0)
            device += "image=" + sourcePath("viewer/data/k480_shape.png") + "\n";
        else
            device += line + "\n";
    }
    qortest::writeFile(tree + "/k480.def", device);
    return tree;
}

// The centre of a key's rectangle in the main window: the device file's rectangle on the terminal
// picture, which the window shows at (0, 75) when both are as wide.
std::string keyCentre(const std::string& device, const std::string& key)
{
    IniFile def(device);
    const std::string section = "terminal_key_" + key;
    const int x = std::atoi(def.get(section, "x_pos", "0").c_str());
    const int y = std::atoi(def.get(section, "y_pos", "0").c_str());
    const int w = std::atoi(def.get(section, "width", "0").c_str());
    const int h = std::atoi(def.get(section, "height", "0").c_str());
    return std::to_string(x + w / 2) + " " + std::to_string(75 + y + h / 2);
}

bool clickKey(unsigned long window, const std::string& device, const std::string& key)
{
    return runCommand("xdotool mousemove --window " + std::to_string(window) + " " + keyCentre(device, key) +
                      " click 1")
               .status == 0;
}

bool typeInto(unsigned long window, const std::string& text)
{
    return runCommand("xdotool windowfocus --sync " + std::to_string(window) + " type --delay 20 -- " +
                      shellQuote(text) + " && xdotool key Return")
               .status == 0;
}

int windowWidth(unsigned long window)
{
    const ProcessResult info =
        runCommand("xwininfo -id " + std::to_string(window) + " | sed -n 's/  Width: //p'");
    return std::atoi(info.out.c_str());
}

// A visible toolkit window that is none of `known`; 0 when none comes.
unsigned long newWindow(const std::vector<unsigned long>& known)
{
    unsigned long found = 0;
    waitFor([&] {
        for (const std::string& line :
             qortest::splitLines(runCommand("xdotool search --onlyvisible --class FLTK").out)) {
            const unsigned long id = std::strtoul(line.c_str(), nullptr, 10);
            bool old = false;
            for (unsigned long k : known)
                old = old || k == id;
            if (id != 0 && !old)
                found = id;
        }
        return found != 0;
    });
    return found;
}

// Waits for a screenshot the instance writes (by rename: once there, it is complete) and checks it
// with pngcheck, identify and the golden.
void checkScreenshot(const std::string& shot, const std::string& golden)
{
    ASSERT_TRUE(waitFor([&] { return runCommand("test -s " + shellQuote(shot)).status == 0; })) << shot;
    EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(shot)).status, 0) << shot;
    EXPECT_EQ(runCommand("identify -format '%w %h %z %[colorspace]' " + shellQuote(shot)).out,
              "240 320 8 sRGB");
    EXPECT_TRUE(qortest::png_matches_golden(qortest::readFile(shot), golden, 2.0, 0));
}

// The "handle result" texts of the log, in order.
std::vector<std::string> handledResults(const std::string& log)
{
    std::vector<std::string> out;
    const std::string mark = "handle result: ";
    for (const std::string& line : qortest::splitLines(log))
        if (const size_t at = line.find(mark); at != std::string::npos)
            out.push_back(line.substr(at + mark.size()));
    return out;
}

// The actions of the requests the display server received, in order, and the texts of its forms.
std::string recordedActions(const qortest::FakeDisplay& display, std::vector<std::string>* forms)
{
    std::string actions;
    for (const auto& record : display.records()) {
        qoripc::JSObject payload;
        payload.parse(record.payload.c_str());
        const qoripc::JSObject& request = payload;
        const std::string action = request("action").getString();
        actions += action + ";";
        if (action == "form" && forms)
            forms->push_back(request("text").getString());
    }
    return actions;
}

bool anyHolds(const std::vector<std::string>& texts, const std::string& needle)
{
    for (const std::string& text : texts)
        if (text.find(needle) != std::string::npos)
            return true;
    return false;
}

TEST(ViewerRoad, FromTheFirstDialogToQuit)
{
    std::string host;
    const auto display = qortest::FakeDisplay::onOwnLoopback(5900, kScenario, host);
    ASSERT_TRUE(display);

    TempDir dir;
    const std::string tree = makeTree(dir);
    const std::string device = tree + "/k480.def";
    TempDir home;
    ViewerUser user;
    user.logMask = 64; // level 6: the start-up, "refresh dialog" and "handle result" lines
    user.extraEnv = "HOME=" + shellQuote(home.path());
    // the terminal's address preset in the address dialog
    user.appdata.write("panelscope.ini", "[Config]\ndefault_terminal=" + host + "\n");

    // 1. The first start shows the header in region 1 and takes a screenshot of the display.
    Instance viewer(user,
                    "--device k480.def --config www/gui.ini --region 1 --screenshot first.png "
                    "www/dialogs/header.html",
                    tree);
    ASSERT_TRUE(viewer.listening()) << viewer.log();
    ASSERT_NO_FATAL_FAILURE(checkScreenshot(tree + "/first.png", "tests/e2e/viewer/golden/first.png"));
    const unsigned long main = viewer.window(kTitle);
    ASSERT_NE(main, 0u);
    ASSERT_EQ(windowWidth(main), 300) << "the window is as wide as the terminal picture";

    // 2. A second start hands the next dialog to the instance for region 0, with a screenshot.
    std::string err;
    const ProcessResult second =
        user.run("--region 0 --screenshot second.png www/dialogs/menu.html", tree, &err);
    EXPECT_EQ(second.status, 0) << err;
    EXPECT_EQ(second.out, "");
    ASSERT_NO_FATAL_FAILURE(checkScreenshot(tree + "/second.png", "tests/e2e/viewer/golden/second.png"));

    // 3. The key 2 of the terminal, clicked on its rectangle, chooses "2 Refund"; the return map
    // leads to the amount, typed on the PC keyboard and confirmed with Enter.
    size_t from = viewer.log().size();
    ASSERT_TRUE(clickKey(main, device, "2"));
    ASSERT_TRUE(viewer.logged("Amount in cents:", from)) << viewer.log().substr(from);
    from = viewer.log().size();
    ASSERT_TRUE(typeInto(main, "1250"));
    ASSERT_TRUE(viewer.logged("Pay 1250 cents?", from)) << viewer.log().substr(from);

    // 4. Connected to the display server by the connect button and the address dialog: the
    // terminal updates the values (-303), then ends the dialog with 5, whose return-map entry opens
    // the printing dialog; its script prints a receipt into Printer Output.
    from = viewer.log().size();
    ASSERT_EQ(runCommand("xdotool mousemove --window " + std::to_string(main) + " " +
                         std::to_string(windowWidth(main) - 12) + " 37 click 1")
                  .status,
              0);
    const unsigned long address = newWindow({main});
    ASSERT_NE(address, 0u);
    ASSERT_EQ(runCommand("xdotool mousemove --window " + std::to_string(address) + " 252 72 click 1").status,
              0);
    ASSERT_TRUE(viewer.logged("Approved: A1B2", from)) << viewer.log().substr(from);
    const unsigned long printer = viewer.window("Printer Output");
    ASSERT_NE(printer, 0u);
    const std::string capture = dir.path() + "/printer.png";
    // the receipt's QR code as a reader decodes it from the window on the screen
    EXPECT_TRUE(waitFor([&] {
        return runCommand("import -window " + std::to_string(printer) + " " + shellQuote(capture)).status ==
                   0 &&
               runCommand("ZXingReader -fast -format QRCode " + shellQuote(capture))
                       .out.find("Text:       \"QOR-E2E-0001\"") != std::string::npos;
    })) << runCommand("ZXingReader " + shellQuote(capture)).out;
    EXPECT_TRUE(qortest::png_matches_golden(qortest::readFile(capture), "tests/e2e/viewer/golden/printer.png",
                                            2.0, 0));

    // 5. Asked through the command port, the instance names the connected terminal's model.
    const ProcessResult check = user.run("--check-terminal", tree);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "K480\n");

    // 6. The printer window moved aside, the key 1 opens the PIN dialog, whose field opens the
    // desktop pad; the PIN typed there ends the dialog with its digit count only.
    ASSERT_EQ(runCommand("xdotool windowmove --sync " + std::to_string(printer) + " 400 0 windowraise " +
                         std::to_string(main))
                  .status,
              0);
    from = viewer.log().size();
    ASSERT_TRUE(clickKey(main, device, "1"));
    ASSERT_TRUE(viewer.logged("Enter PIN", from)) << viewer.log().substr(from);
    const unsigned long pad = newWindow({main, printer});
    ASSERT_NE(pad, 0u);
    EXPECT_EQ(windowWidth(pad), 150);
    from = viewer.log().size();
    ASSERT_TRUE(typeInto(pad, "4711"));
    ASSERT_TRUE(viewer.logged("Goodbye", from)) << viewer.log().substr(from);
    EXPECT_TRUE(waitFor([&] {
        return runCommand("xwininfo -id " + std::to_string(pad) + " 2>/dev/null").status != 0;
    })) << "the pad's window goes with the entry";

    // 7. ctrl+q ends the viewer.
    ASSERT_EQ(runCommand("xdotool windowfocus --sync " + std::to_string(main) + " key ctrl+q").status, 0);
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.log();

    // Every result, as standard error shows it: the values by name and length only.
    const std::vector<std::string> want = {
        "{\"result\":2}",
        "{\"result\":0,\"value\":{\"amount\":\"<4 bytes>\"}}",
        "{\"result\":-303,\"value\":{\"status\":\"<4 bytes>\"}}",
        "{\"result\":5,\"value\":{\"auth\":\"<4 bytes>\"}}",
        "{\"result\":1}",
        "{\"result\":0,\"value\":{\"pin\":\"<1 bytes>\"}}",
    };
    EXPECT_EQ(handledResults(viewer.log()), want) << viewer.log();
    EXPECT_EQ(viewer.log().find("4711"), std::string::npos) << "the PIN stays in the pad";
    EXPECT_EQ(viewer.log().find("ERROR: "), std::string::npos) << viewer.log();

    // The display server saw the layout, then each dialog of region 0 from the one that waits for the
    // card on, the values the terminal sent merged into the next ones.
    std::vector<std::string> forms;
    const std::string actions = recordedActions(*display, &forms);
    EXPECT_EQ(actions.rfind("info;layout;form;form;", 0), 0u) << actions;
    EXPECT_TRUE(anyHolds(forms, "Card: card")) << "the update of -303 reached the next dialog";
    EXPECT_TRUE(anyHolds(forms, "Approved: A1B2"));
    EXPECT_TRUE(anyHolds(forms, "Enter PIN"));
    EXPECT_TRUE(anyHolds(forms, "Goodbye"));
}

} // namespace
