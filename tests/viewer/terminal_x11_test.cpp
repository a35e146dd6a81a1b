// The viewer connected to a terminal: the test display server, a process of its own on a loopback
// address of its own at port 5900, plays the terminal. The layout on connecting, dialogs mirrored
// with the viewer's settings, the terminal's answers reaching the region on the main thread (through
// the toolkit's wake-up queue), the dialog shown there again, and a silent terminal.
#include "gui/service/fake_display.h"
#include "gui/service/test_seams.h"
#include "gui/service/ui_adapt.h"
#include "gui/service/waits.h"
#include "ipc/json.h"
#include "viewer/app/button_images.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/show_region.h"
#include "viewer/app/terminal_connect.h"
#include "viewer/region_view.h"
#include "viewer/viewer_state.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Output.H>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using qortest::FakeDisplay;

class TerminalTest : public qortest::ViewerWindowTest {
protected:
    void SetUp() override
    {
        ViewerWindowTest::SetUp();
        read_device_file(qortest::sourcePath("viewer/data/k480_shape.def"));
        install_default_region();
        install_terminal_transport();
        qorgui::seams::setConnectTimeoutMs(2000);
    }
    void TearDown() override
    {
        disconnect_from_terminal();
        ViewerWindowTest::TearDown();
    }
    // Runs the toolkit's loop until done() or the deadline; done() at the end.
    static bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Fl::wait(0.05);
        return done();
    }
    // The i-th request the fake recorded, parsed.
    static qoripc::JSObject request(const FakeDisplay& fake, size_t i)
    {
        qoripc::JSObject parsed;
        parsed.parse(fake.records().at(i).payload.c_str());
        return parsed;
    }
    // The actions the fake recorded, in order.
    static std::string actions(const FakeDisplay& fake)
    {
        std::string out;
        for (size_t i = 0; i < fake.records().size(); ++i) {
            const qoripc::JSObject r = request(fake, i);
            out += (out.empty() ? "" : ",") + r("action").getString();
        }
        return out;
    }
};

TEST_F(TerminalTest, ConnectingSendsTheLayoutAndMirrorsTheShownDialog)
{
    // the style sheet beside the gui.ini, a picture beside the dialog: the terminal gets both inline
    dir.write("dialogs.css", "body { color: #123456; }");
    config_path = dir.path() + "/gui.ini";
    viewer_config.stylesheet = "dialogs.css";
    qortest::write_picture(dir, "logo.png", 4, 3);
    const std::string page = dir.write(
        "page.html", "<html><head><title>t</title></head><body class=\"b\"><img src=\"logo.png\"><input "
                     "name=\"amount\"></body></html>");
    take_dialog_path(page);

    std::string host;
    const auto fake = FakeDisplay::onOwnLoopback(5900, "", host);
    ASSERT_TRUE(fake);
    connect_to_terminal(host);
    EXPECT_TRUE(ask.alerts().empty());
    EXPECT_TRUE(terminal_connected);
    EXPECT_EQ(connect_button->image(), button_image(ButtonImage::TerminalTick));
    ASSERT_TRUE(fake->waitForRecords(3));
    // the display's properties are made on the first connection: they ask what terminal it is
    ASSERT_EQ(actions(*fake), "info,layout,form");
    const qoripc::JSObject layout = request(*fake, 1);
    EXPECT_EQ(layout("region").dump(), R"([{"bottom":-1,"flags":0,"id":0,"left":0,"right":-1,"top":0}])");
    EXPECT_EQ(layout("keep_display").dump(), "false");
    EXPECT_TRUE(layout.exists("region_path"));

    const qoripc::JSObject form = request(*fake, 2);
    const std::string text = form("text").getString();
    EXPECT_EQ(text.find("<head>"), std::string::npos) << text; // only the body's content
    EXPECT_EQ(text.find("body"), std::string::npos) << text;
    EXPECT_NE(text.find("<img src=\"data:image/png;base64,"), std::string::npos) << text;
    EXPECT_NE(text.find("<input name=\"amount\">"), std::string::npos) << text;
    EXPECT_EQ(form("timeout").getInt(), 2147483647);
    EXPECT_EQ(form("default_font").getString(), viewer_config.dialog_font_name);
    EXPECT_EQ(form("default_font_size").getInt(), viewer_config.dialog_font_size);
    EXPECT_EQ(form("decimal_separator").getString(), viewer_config.decimal_separator);
    EXPECT_EQ(form("thousands_separator").getString(), viewer_config.thousands_separator);
    EXPECT_EQ(form("keymap").getString(), viewer_config.keymap);
    EXPECT_EQ(form("statistics").dump(), "true");
    EXPECT_EQ(form("css").getString(), dir.path() + "/dialogs.css");
    EXPECT_NE(form("cssdata").getString().find("#123456"), std::string::npos) << form.dump();
    EXPECT_EQ(form("reg_id").getInt(), 0);
    std::lock_guard<std::mutex> lock(region_mutex);
    EXPECT_EQ(regions[0].msg_id, 2);
    EXPECT_GE(regions[0].txn, 0);
}

// Updates and the final answer reach the region; from -299 up the dialog goes out again, -300 does
// not send it again.
TEST_F(TerminalTest, TheTerminalsAnswersReachTheRegion)
{
    const std::string page = dir.write("page.htm", "<input name=\"amount\">");
    std::string host;
    const auto fake = FakeDisplay::onOwnLoopback(
        5900,
        R"({"action":"form","times":1,"steps":[{"reply":{"result":-303}},{"reply":{"result":-300}}]}
{"action":"form","times":1,"steps":[{"reply":{"result":-299}}]}
{"action":"form","steps":[{"none":true}]})",
        host);
    ASSERT_TRUE(fake);
    take_dialog_path(page);
    {
        // the dialog widget lists its inputs once the input factory builds them; until then the
        // flag is set here as a dialog with an input sets it
        std::lock_guard<std::mutex> lock(region_mutex);
        regions[0].no_inputs = false;
    }
    connect_to_terminal(host);
    ASSERT_TRUE(runUntil([] { return regions[0].result == R"({"result":-300})"; })) << regions[0].result;
    EXPECT_STREQ(result_output->value(), R"({"result":-300})");
    EXPECT_EQ(send_terminal_layout(), 0);
    EXPECT_EQ(actions(*fake), "info,layout,form,layout"); // nothing sent again before it

    show_region(0, kShowTerminal);
    ASSERT_TRUE(runUntil([&] { return fake->records().size() >= 6; }));
    EXPECT_EQ(actions(*fake), "info,layout,form,layout,form,form"); // sent again after -299
    EXPECT_EQ(regions[0].result, R"({"result":-299})");
}

// A dialog without inputs does not follow the terminal.
TEST_F(TerminalTest, ADialogWithoutInputsIgnoresTheTerminal)
{
    const std::string page = dir.write("page.htm", "<p>no inputs</p>");
    std::string host;
    const auto fake =
        FakeDisplay::onOwnLoopback(5900, R"({"action":"form","steps":[{"reply":{"result":4}}]})", host);
    ASSERT_TRUE(fake);
    take_dialog_path(page);
    connect_to_terminal(host);
    ASSERT_TRUE(fake->waitForRecords(3));
    EXPECT_EQ(send_terminal_layout(), 0); // the form's reply was read before the layout's
    Fl::wait(0.05);
    EXPECT_EQ(regions[0].result, "None");
}

// No address: -14 before any message id is taken, so the first request to a terminal later still
// goes out with id 0.
TEST_F(TerminalTest, NoAddressUsesNoMessageId)
{
    connect_to_terminal("");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to "});
    EXPECT_FALSE(terminal_connected);
    std::string host;
    const auto fake = FakeDisplay::onOwnLoopback(5900, "", host);
    ASSERT_TRUE(fake);
    connect_to_terminal(host);
    EXPECT_TRUE(terminal_connected);
    ASSERT_TRUE(fake->waitForRecords(1));
    EXPECT_EQ(fake->records()[0].id, 0);
}

// A terminal that never answers the layout: the call ends at the bound and the viewer disconnects.
TEST_F(TerminalTest, ASilentTerminalIsDroppedAtTheBound)
{
    std::string host;
    const auto fake =
        FakeDisplay::onOwnLoopback(5900, R"({"action":"layout","steps":[{"none":true}]})", host);
    ASSERT_TRUE(fake);
    qorgui::setSyncWaitLimit(100);
    connect_to_terminal(host);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to " + host});
    EXPECT_FALSE(terminal_connected);
    EXPECT_EQ(connect_button->image(), button_image(ButtonImage::TerminalCross));
    EXPECT_EQ(qorgui::viewerTransport()->address(), "");
}

} // namespace
