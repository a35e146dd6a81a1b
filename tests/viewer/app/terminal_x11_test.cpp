// The viewer connected to a terminal: the test display server, a process of its own on a loopback
// address of its own at port 5900, plays the terminal. The layout on connecting, dialogs mirrored
// with the viewer's settings, the terminal's answers reaching the region on the main thread (through
// the toolkit's wake-up queue), the dialog shown there again, and a silent terminal.
#include "gui/widgets/manual_clock.h"
#include "ipc/json.h"
#include "script/jsproc.h"
#include "service/fake_display.h"
#include "service/test_seams.h"
#include "service/ui_adapt.h"
#include "service/waits.h"
#include "support/gui/gui_test_support.h"
#include "support/log_capture.h"
#include "template/script_handler.h"
#include "viewer/app/button_images.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/region_dialog.h"
#include "viewer/app/terminal_connect.h"
#include "viewer/app/viewer.h"
#include "viewer/app/viewer_hooks.h"
#include "viewer/files/region_view.h"
#include "viewer/tools/console.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Output.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::FakeDisplay;

// How often `needle` occurs in `text`.
int count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class TerminalTest : public qortest::ViewerWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpOnTheSampleTerminal())
            return;
        install_terminal_transport(viewer);
        qorgui::seams::setConnectTimeoutMs(2000);
    }
    void TearDown() override
    {
        if (!IsSkipped() && !HasFatalFailure())
            disconnect_from_terminal(viewer);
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
    // The k-th request with that action the fake recorded, parsed (null when there is none).
    static qoripc::JSObject requestOf(const FakeDisplay& fake, const std::string& action, size_t k)
    {
        for (size_t i = 0; i < fake.records().size(); ++i) {
            const qoripc::JSObject r = request(fake, i);
            if (r("action").getString() == action && k-- == 0)
                return r;
        }
        return qoripc::JSObject();
    }
    // The actions the fake recorded, in order, without the terminal information (asked once per
    // process, when the display's properties are first made).
    static std::string actionsButInfo(const FakeDisplay& fake)
    {
        std::string out;
        for (size_t i = 0; i < fake.records().size(); ++i) {
            const std::string action = request(fake, i)("action").getString();
            if (action != "info")
                out += (out.empty() ? "" : ",") + action;
        }
        return out;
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
    viewer.config_path = dir.path() + "/gui.ini";
    viewer.config.stylesheet = "dialogs.css";
    qortest::write_picture(dir, "logo.png", 4, 3);
    const std::string page = dir.write(
        "page.html", "<html><head><title>t</title></head><body class=\"b\"><img src=\"logo.png\"><input "
                     "name=\"amount\"></body></html>");
    take_dialog_path(viewer, page);

    std::string host;
    const auto fake = FakeDisplay::onOwnLoopback(5900, "", host);
    ASSERT_TRUE(fake);
    connect_to_terminal(viewer, host);
    EXPECT_TRUE(ask.alerts().empty());
    EXPECT_TRUE(viewer.terminal_connected);
    EXPECT_EQ(viewer.connect_button->image(), button_image(ButtonImage::TerminalTick));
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
    EXPECT_EQ(form("default_font").getString(), viewer.config.dialog_font_name);
    EXPECT_EQ(form("default_font_size").getInt(), viewer.config.dialog_font_size);
    EXPECT_EQ(form("decimal_separator").getString(), viewer.config.decimal_separator);
    EXPECT_EQ(form("thousands_separator").getString(), viewer.config.thousands_separator);
    EXPECT_EQ(form("keymap").getString(), viewer.config.keymap);
    EXPECT_EQ(form("statistics").dump(), "true");
    EXPECT_EQ(form("css").getString(), dir.path() + "/dialogs.css");
    EXPECT_NE(form("cssdata").getString().find("#123456"), std::string::npos) << form.dump();
    EXPECT_EQ(form("reg_id").getInt(), 0);
    EXPECT_EQ(viewer.regions[0].msg_id, std::optional<int>(2));
    EXPECT_GE(viewer.regions[0].txn, 0);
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
    take_dialog_path(viewer, page);
    connect_to_terminal(viewer, host);
    ASSERT_TRUE(runUntil([&] { return viewer.regions[0].result == R"({"result":-300})"; }))
        << viewer.regions[0].result;
    EXPECT_STREQ(viewer.result_output->value(), R"({"result":-300})");
    EXPECT_EQ(send_terminal_layout(viewer), 0);
    EXPECT_EQ(actions(*fake), "info,layout,form,layout"); // nothing sent again before it

    show_region(viewer, 0, kShowTerminal);
    ASSERT_TRUE(runUntil([&] { return fake->records().size() >= 6; }));
    EXPECT_EQ(actions(*fake), "info,layout,form,layout,form,form"); // sent again after -299
    EXPECT_EQ(viewer.regions[0].result, R"({"result":-299})");
}

// A terminal that answers every dialog at once (with 0, then with -1) gets the dialog again at once
// after its first answer, then after 1, 2 and 4 s of the viewer's clock, not as fast as the link
// carries it, and the dialog's script prints once for each time it goes out; one whose answers take
// 2 s gets it again at each answer.
TEST_F(TerminalTest, ATerminalThatAnswersAtOnceIsNotFlooded)
{
    struct Case {
        const char* scenario;
        int answer_ms;              // how long the terminal takes, on the viewer's clock
        std::vector<int64_t> sends; // when the dialog went out within 10 s (ms after the first)
    };
    const std::vector<Case> cases = {
        {"", 0, {0, 0, 1000, 3000, 7000}}, // the display's own answer {"result":0}
        {R"({"action":"form","steps":[{"reply":{"result":-1}}]})", 0, {0, 0, 1000, 3000, 7000}},
        // the answer comes half a second later in real time too: never in the same turn of the loop as
        // the send it answers, so the viewer's clock has moved on by then
        {R"({"action":"form","steps":[{"after_ms":500,"reply":{"result":0}}]})",
         2000,
         {0, 2000, 4000, 6000, 8000, 10000}},
    };
    viewer.config_path = dir.path() + "/conf/gui.ini"; // the print directory: <dir>/print
    dir.write("print/print.css", "");
    qorhtml::register_script_handler("js", js::processScript, nullptr);
    install_script_sinks();
    Console& console = open_console();
    // the receipt's own script tells the console that it was printed
    const std::string page =
        dir.write("conf/page.htm",
                  "<?js printer.printHTML('<' + '?js console.log(\"printed;\") ?' + '>' + '<p>R</p>'); ?>"
                  "<input name=\"amount\">");
    qortest::LogCapture log(dir.path() + "/log.txt");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        qorgui::ManualClock clock;
        const auto now = [] {
            const qorhtml::TimeSpec t = qorgui::monotonic_now();
            return t.sec * 1000 + t.nsec / 1000000;
        };
        const auto prints = [&] {
            std::unique_ptr<char, decltype(&std::free)> text(console.buffer.text(), std::free);
            return count(text.get(), "printed;");
        };
        std::string host;
        const auto fake = FakeDisplay::onOwnLoopback(5900, c.scenario, host);
        ASSERT_TRUE(fake) << "case " << i;
        take_dialog_path(viewer, page);
        const int printsBefore = prints();
        const int sendsBefore = log.count("\"action\":\"form\"");
        const int answersBefore = log.count("handle result: ");
        const auto sends = [&] { return log.count("\"action\":\"form\"") - sendsBefore; };
        connect_to_terminal(viewer, host);
        ASSERT_EQ(sends(), 1) << "case " << i;
        const int64_t start = now();
        std::vector<int64_t> sent = {0};
        for (;;) {
            // the terminal's answer to the latest send, after its time
            const int answers = sends();
            clock.advance(c.answer_ms);
            ASSERT_TRUE(qortest::wait_until([&] {
                return log.count("handle result: ") - answersBefore >= answers;
            })) << "case "
                << i;
            // the viewer's time goes on until the dialog goes out again
            while (sends() == answers && now() - start <= 10000)
                clock.advance(10);
            if (now() - start > 10000)
                break;
            ASSERT_EQ(sends(), answers + 1) << "case " << i;
            sent.push_back(now() - start);
        }
        EXPECT_EQ(sent, c.sends) << "case " << i;
        EXPECT_LE(sent.size(), 12u) << "case " << i;
        EXPECT_EQ(prints() - printsBefore, sends())
            << "case " << i << ": one print for each time it went out";
        if (c.answer_ms == 0) {
            // the region shows a dialog anew while a pause runs: it goes out at once, the pending
            // send is dropped and the run of quick answers starts anew: again at once, then 1 s
            const int shown = sends();
            take_dialog_path(viewer, page);
            ASSERT_EQ(sends(), shown + 1) << "case " << i;
            const int64_t at = now();
            std::vector<int64_t> again;
            for (int k = 1; k <= 2; ++k) {
                ASSERT_TRUE(qortest::wait_until(
                    [&] { return log.count("handle result: ") - answersBefore >= shown + k; }));
                while (sends() == shown + k && now() - at <= 9000)
                    clock.advance(10);
                again.push_back(now() - at);
            }
            EXPECT_EQ(again, (std::vector<int64_t>{0, 1000})) << "case " << i;
            EXPECT_EQ(sends(), shown + 3) << "case " << i;
            // its answer too, before the link goes: none is left for the next case
            ASSERT_TRUE(qortest::wait_until(
                [&] { return log.count("handle result: ") - answersBefore >= shown + 3; }));
        }
        disconnect_from_terminal(viewer);
    }
    EXPECT_TRUE(ask.alerts().empty());
    js::setLogCallback(nullptr, nullptr);
    js::setLogAtCallback(nullptr, nullptr);
    js::setNotifyCallback(nullptr, nullptr);
    qorhtml::register_script_handler("js", nullptr, nullptr);
}

// Dialogs that lead to each other through a terminal's answers: a.htm's [return] entry names b.htm
// and b.htm's names a.htm, a dialog names itself, the terminal "load"s the other dialog, or b.htm's
// script loads a.htm again during its template pass. The next dialog is shown here at once. A
// terminal that answers every form at once gets the dialog its first answer brings at once too, as
// one whose card dialog ends at once (a card already in the reader), and the next ones only after
// the pauses of the re-send (1, 2, 4 s of the viewer's clock): 5 forms in 12 s, not thousands. A
// dialog that the user opens goes out at once and the run starts anew. Replies under an id no form
// went out with reach no region: neither the one whose next dialog waits nor one whose dialog never
// went out.
TEST_F(TerminalTest, DialogsThatLeadToEachOtherDoNotFloodATerminalThatAnswersAtOnce)
{
    struct Case {
        const char* name;
        const char* scenario; // the terminal's answers, "" for {"result":0} to every form
        const char* a_dat;    // the test data of a.htm and b.htm
        const char* b_dat;
        const char* b_page;
        const char* kept_open;          // the dialog whose form the terminal never answers, "" for none
        std::vector<std::string> shown; // the region's dialog at the start and after each answer
        std::vector<int64_t> sent;      // when the forms went out in 12 s (ms after the first)
        std::vector<int64_t> reopened;  // the same, in 2 s after the user opened a.htm
        // Replies {"result":0} under id 0xFFFFFFFF (-1 read as signed) that the terminal sends after
        // each answer {"result":0}. No form went out under that id: the run is the same as that of
        // the row named `like`, which has none.
        int strays = 0;
        const char* like = "";
        // Region 1, listed before the dialogs' region 0, shows a dialog that never went out.
        bool unsent_region = false;
    };
    const char* plainB = "<p>dialog b</p><input name=\"amount\">";
    const std::vector<int64_t> paced = {0, 0, 1000, 3000, 7000};
    const std::vector<int64_t> pacedAgain = {0, 0, 1000};
    const std::vector<std::string> aToB = {"a", "b", "a", "b", "a", "b"};
    const std::vector<Case> cases = {
        {"a to b and back", "", "[return]\n0=b.htm\n", "[return]\n0=a.htm\n", plainB, "", aToB, paced,
         pacedAgain},
        {"a to itself",
         "",
         "[return]\n0=a.htm\n",
         "",
         plainB,
         "",
         {"a", "a", "a", "a", "a", "a"},
         paced,
         pacedAgain},
        {"the terminal loads the other",
         R"({"action":"form","text":"dialog a","steps":[{"reply":{"result":-200,"url":"b.htm"}}]}
{"action":"form","text":"dialog b","steps":[{"reply":{"result":-200,"url":"a.htm"}}]})",
         "", "", plainB, "", aToB, paced, pacedAgain},
        {"a to b, whose script loads a",
         "",
         "[return]\n0=b.htm\n",
         "",
         "<?exit load a.htm?>",
         "",
         {"a", "a", "a", "a", "a", "a"},
         paced,
         pacedAgain},
        // one quick answer: the dialog it brings reaches the terminal at once, which keeps it open
        {"a to b, which the terminal keeps open",
         R"({"action":"form","text":"dialog b","steps":[]})",
         "[return]\n0=b.htm\n",
         "",
         plainB,
         "b",
         {"a", "b"},
         {0, 0},
         {0, 0}},
        {"a to b and back, with replies under an id never sent", "", "[return]\n0=b.htm\n",
         "[return]\n0=a.htm\n", plainB, "", aToB, paced, pacedAgain, 20, "a to b and back"},
        // last: it changes the layout
        {"the same beside a region never sent", "", "[return]\n0=b.htm\n", "[return]\n0=a.htm\n", plainB, "",
         aToB, paced, pacedAgain, 20, "a to b and back", true},
    };
    // "<?exit TEXT?>" ends the dialog with TEXT during its template pass, as a script does
    qorhtml::register_script_handler(
        "exit",
        [](void*, const std::string& args, std::map<std::string, std::string>&, std::string&, std::string&,
           std::string& exitText, const qorhtml::ExtContext*) {
            exitText = args;
            return true;
        },
        nullptr);
    const std::string a = dir.write("a.htm", "<p>dialog a</p><input name=\"amount\">");
    const std::string unsentPage = dir.write("c.htm", "<p>dialog c</p><input name=\"amount\">");
    qortest::LogCapture log(dir.path() + "/log.txt");
    struct Run {
        std::vector<int64_t> sent;
        size_t forms;
    };
    std::map<std::string, Run> runs;
    for (const Case& c : cases) {
        dir.write("a.dat", c.a_dat);
        dir.write("b.dat", c.b_dat);
        dir.write("b.htm", c.b_page);
        std::string scenario = c.scenario;
        if (c.strays > 0) {
            scenario = R"({"action":"form","steps":[{"reply":{"result":0}})";
            for (int k = 0; k < c.strays; ++k)
                scenario += R"(,{"id":4294967295,"reply":{"result":0}})";
            scenario += "]}";
        }
        int loop = 0; // the index of the dialogs' region
        if (c.unsent_region) {
            read_config_file(viewer, dir.write("gui.ini", "[layout]\n1=0 0 -1 39\n0=0 40 -1 -1\n"));
            loop = find_region_index(viewer.regions, 0);
            viewer.current_region = loop;
        }
        qorgui::ManualClock clock;
        const auto now = [] {
            const qorhtml::TimeSpec t = qorgui::monotonic_now();
            return t.sec * 1000 + t.nsec / 1000000;
        };
        const auto shown = [&] {
            const std::string& url = viewer.regions[loop].url;
            return url.substr(url.rfind('/') + 1, 1);
        };
        // the dialogs built here, in order: "a" or "b"
        const auto built = [&] {
            std::vector<std::string> out;
            for (const std::string& line : qortest::splitLines(log.text()))
                if (line.find("refresh dialog: ") != std::string::npos)
                    out.push_back(line.find("dialog b") != std::string::npos ? "b" : "a");
            return out;
        };
        // the replies under 0xFFFFFFFF that reached the main thread and went nowhere
        const int droppedBefore = log.count("reply to request -1 dropped");
        const auto strays = [&](int answers) {
            return qortest::wait_until([&] {
                return log.count("reply to request -1 dropped") - droppedBefore >= c.strays * answers;
            });
        };
        std::string host;
        const auto fake = FakeDisplay::onOwnLoopback(5900, scenario, host);
        ASSERT_TRUE(fake) << c.name;
        // the message ids of the forms the terminal received, in order
        const auto forms = [&] {
            std::vector<long long> ids;
            for (const auto& record : fake->records())
                if (record.payload.find("\"action\":\"form\"") != std::string::npos)
                    ids.push_back(record.id);
            return ids;
        };
        const int sendsBefore = log.count("\"action\":\"form\"");
        const auto sends = [&] { return log.count("\"action\":\"form\"") - sendsBefore; };
        // From a form that went out just now: the terminal's answers for `window_ms` of the viewer's
        // clock, when each form went out (the first at 0) and the dialogs built here from the one
        // of that form on. A viewer that floods the terminal is stopped after 20 sends. Answers are
        // counted by the dialogs they bring, built here at once: an answer to a form that went out
        // at once may come in the same turn of the loop as the one before.
        struct Road {
            std::vector<int64_t> sent = {0};
            std::vector<std::string> dialogs;
        };
        int answers = 0; // of this case, for the replies under 0xFFFFFFFF that follow each
        const auto follow = [&](int64_t window_ms) {
            const int64_t from = now();
            const int first = sends() - 1;
            const size_t builtBefore = built().size();
            const auto answered = [&] { return static_cast<int>(built().size() - builtBefore); };
            Road road;
            while (road.sent.size() < 20) {
                const int out = sends() - first;
                // no answer comes to the form of the dialog the terminal keeps open
                bool ok = qortest::wait_until([&] { return answered() >= out - 1; });
                if (ok && shown() != c.kept_open)
                    ok = qortest::wait_until([&] { return answered() >= out; });
                if (!ok) {
                    ADD_FAILURE() << c.name << ": no answer to form " << out;
                    break;
                }
                EXPECT_TRUE(strays(answers + answered())) << c.name << ": after answer " << out;
                if (sends() - first == out) {
                    // nothing went out at once: a later reply to the last form belongs to no dialog
                    // shown here once it was answered, and to the region while the terminal keeps it
                    EXPECT_TRUE(qortest::wait_until(
                        [&] { return forms().size() >= static_cast<size_t>(first + out); }));
                    const std::optional<int> region =
                        find_terminal_region(viewer, static_cast<int>(forms().at(first + out - 1)));
                    EXPECT_EQ(region, answered() >= out ? std::nullopt : std::optional<int>(0))
                        << c.name << ": form " << out;
                }
                while (sends() - first == out && now() - from <= window_ms)
                    clock.advance(10);
                for (int k = out; k < sends() - first; ++k)
                    road.sent.push_back(now() - from);
                if (now() - from > window_ms)
                    break;
            }
            answers += answered();
            const std::vector<std::string> all = built();
            road.dialogs.assign(all.begin() + builtBefore - 1, all.end());
            return road;
        };
        take_dialog_path(viewer, a);
        connect_to_terminal(viewer, host);
        ASSERT_EQ(sends(), 1) << c.name;
        const int unsent = find_region_index(viewer.regions, 1);
        if (c.unsent_region) {
            // shown here only: no form of it went out
            viewer.regions[unsent].url = unsentPage;
            viewer.regions[unsent].basedir = dir.path();
            show_region(viewer, unsent, kShowLocal);
            ASSERT_FALSE(viewer.regions[unsent].no_inputs) << c.name;
        }
        const Road road = follow(12000);
        EXPECT_EQ(road.sent, c.sent) << c.name;
        EXPECT_EQ(road.dialogs, c.shown) << c.name;
        EXPECT_TRUE(qortest::wait_until([&] { return forms().size() >= c.sent.size(); })) << c.name;
        EXPECT_EQ(forms().size(), c.sent.size()) << c.name << ": forms the terminal received in 12 s";
        runs[c.name] = {road.sent, forms().size()};
        if (*c.like) {
            EXPECT_EQ(road.sent, runs.at(c.like).sent) << c.name;
            EXPECT_EQ(forms().size(), runs.at(c.like).forms) << c.name;
        }
        if (c.unsent_region) {
            EXPECT_EQ(viewer.regions[unsent].result, "None") << c.name;
            for (const auto& record : fake->records())
                EXPECT_EQ(record.payload.find("\"reg_id\":1"), std::string::npos) << c.name;
        }

        // the user opens a.htm: it goes out at once, and the run of quick answers starts anew
        const int before = sends();
        take_dialog_path(viewer, a);
        ASSERT_EQ(sends(), before + 1) << c.name;
        const Road again = follow(2000);
        EXPECT_EQ(again.sent, c.reopened) << c.name;
        const size_t reshown = std::min(again.dialogs.size(), c.shown.size());
        EXPECT_EQ(again.dialogs, std::vector<std::string>(c.shown.begin(), c.shown.begin() + reshown))
            << c.name;
        disconnect_from_terminal(viewer);
    }
    EXPECT_TRUE(ask.alerts().empty());
    qorhtml::register_script_handler("exit", nullptr, nullptr);
}

// The terminal's final answer is handled as every result: it becomes the region's result, its
// values are merged, and the next dialog (by the return map, or a "load" of the terminal) is shown
// locally and on the terminal with those values.
TEST_F(TerminalTest, AnAnswerBecomesTheResultAndOpensTheNextDialog)
{
    struct Case {
        const char* reply;
        const char* name; // the value the next dialog goes out with
        const char* value;
    };
    const std::vector<Case> cases = {
        {R"({"result":4,"value":{"amount":"12"}})", "amount", "12"},
        {R"({"result":-200,"url":"next.htm?x=1","value":{"amount":"7"}})", "x", "1"},
    };
    const std::string page = dir.write("page.htm", "<input name=\"amount\">");
    dir.write("page.dat", "[return]\n4=next.htm\n");
    const std::string next = dir.write("next.htm", "<p>next dialog</p><input name=\"x\">");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string host;
        const auto fake = FakeDisplay::onOwnLoopback(
            5900,
            std::string(R"({"action":"form","text":"amount","times":1,"steps":[{"reply":)") + c.reply +
                R"(}]}
{"action":"form","steps":[{"none":true}]})",
            host);
        ASSERT_TRUE(fake) << "case " << i;
        take_dialog_path(viewer, page);
        Fl_Widget_Tracker first(viewer.regions[0].group->child(0));
        connect_to_terminal(viewer, host);
        ASSERT_TRUE(runUntil([&] { return actionsButInfo(*fake) == "layout,form,form"; }))
            << "case " << i << ": " << actions(*fake);
        EXPECT_EQ(viewer.regions[0].result, c.reply) << "case " << i;
        EXPECT_STREQ(viewer.result_output->value(), c.reply) << "case " << i;
        EXPECT_EQ(viewer.regions[0].url, next) << "case " << i;
        EXPECT_TRUE(first.deleted()) << "case " << i; // the local dialog was replaced
        const qoripc::JSObject form = requestOf(*fake, "form", 1);
        EXPECT_NE(form("text").getString().find("next dialog"), std::string::npos) << "case " << i;
        EXPECT_EQ(form("value")(c.name).getString(), c.value) << "case " << i << ": " << form.dump();
        EXPECT_TRUE(ask.alerts().empty()) << "case " << i;
        disconnect_from_terminal(viewer);
        viewer.regions[0].values.clear();
    }
}

// A configuration loaded while connected sends its layout (corners as written); a layout cut short
// by a bad line is not sent; a terminal that has gone (-14) or does not answer in time (-13) is
// dropped as on connecting.
TEST_F(TerminalTest, AConfigurationLoadedWhileConnectedSendsItsLayout)
{
    struct Case {
        const char* gui_ini;
        const char* second_layout; // the terminal's steps for the layout after the connecting one
        const char* sent;          // the layout's viewer.regions, "" when none is sent
        bool connected;            // still connected afterwards
        const char* alert;         // %p: the gui.ini, %h: the terminal
        int bound_ms = 10000;      // how long the viewer waits for the terminal's answer
    };
    const std::vector<Case> cases = {
        {"[layout]\n1=0 0 -1 39\n0=0 40 -1 -1\n", R"([{"reply":{"result":0}}])",
         R"([{"bottom":39,"flags":0,"id":1,"left":0,"right":-1,"top":0},)"
         R"({"bottom":-1,"flags":0,"id":0,"left":0,"right":-1,"top":40}])",
         true, ""},
        {"[input]\ndecimal_separator=.\n", R"([{"reply":{"result":0}}])",
         R"([{"bottom":-1,"flags":0,"id":0,"left":0,"right":-1,"top":0}])", true, ""},
        {"[layout]\n0=0 0 -1 -1\n1 =0 0 9 9\n", R"([{"reply":{"result":0}}])", "", true,
         "An error occurred while reading %p [layout] section!"},
        {"[layout]\n0=0 0 -1 -1\n", R"([{"close":true}])",
         R"([{"bottom":-1,"flags":0,"id":0,"left":0,"right":-1,"top":0}])", false, "Failed to connect to %h"},
        {"[layout]\n0=0 0 -1 -1\n", R"([{"none":true}])",
         R"([{"bottom":-1,"flags":0,"id":0,"left":0,"right":-1,"top":0}])", false, "Failed to connect to %h",
         100},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ask.shown.clear();
        std::string host;
        const auto fake = FakeDisplay::onOwnLoopback(
            5900,
            std::string(R"({"action":"layout","times":1,"steps":[{"reply":{"result":0}}]}
{"action":"layout","times":1,"steps":)") +
                c.second_layout + "}",
            host);
        ASSERT_TRUE(fake) << "case " << i;
        qorgui::setSyncWaitLimit(10000);
        connect_to_terminal(viewer, host);
        ASSERT_TRUE(viewer.terminal_connected) << "case " << i;
        ASSERT_TRUE(runUntil([&] { return actionsButInfo(*fake) == "layout"; })) << "case " << i;
        qorgui::setSyncWaitLimit(c.bound_ms);
        const std::string path = dir.write("gui.ini", c.gui_ini);
        read_config_file(viewer, path);
        qorgui::setSyncWaitLimit(10000);

        std::string alert = c.alert;
        if (alert.find("%p") != std::string::npos)
            alert.replace(alert.find("%p"), 2, path);
        if (alert.find("%h") != std::string::npos)
            alert.replace(alert.find("%h"), 2, host);
        EXPECT_EQ(ask.alerts(), alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{alert})
            << "case " << i;
        EXPECT_EQ(viewer.terminal_connected, c.connected) << "case " << i;
        EXPECT_EQ(viewer.connect_button->image(),
                  button_image(c.connected ? ButtonImage::TerminalTick : ButtonImage::TerminalCross))
            << "case " << i;
        EXPECT_EQ(qorgui::viewerTransport()->address(), c.connected ? host : "") << "case " << i;
        if (*c.sent) {
            ASSERT_TRUE(runUntil([&] { return actionsButInfo(*fake) == "layout,layout"; })) << "case " << i;
            EXPECT_EQ(requestOf(*fake, "layout", 1)("region").dump(), c.sent) << "case " << i;
        } else {
            // a layout sent now comes right after the connecting one: nothing went out between
            EXPECT_EQ(send_terminal_layout(viewer), 0) << "case " << i;
            ASSERT_TRUE(runUntil([&] { return actionsButInfo(*fake) == "layout,layout"; })) << "case " << i;
        }
        disconnect_from_terminal(viewer);
        install_default_region(viewer);
    }
}

// A dialog without inputs does not follow the terminal.
TEST_F(TerminalTest, ADialogWithoutInputsIgnoresTheTerminal)
{
    const std::string page = dir.write("page.htm", "<p>no inputs</p>");
    std::string host;
    const auto fake =
        FakeDisplay::onOwnLoopback(5900, R"({"action":"form","steps":[{"reply":{"result":4}}]})", host);
    ASSERT_TRUE(fake);
    take_dialog_path(viewer, page);
    connect_to_terminal(viewer, host);
    ASSERT_TRUE(fake->waitForRecords(3));
    EXPECT_EQ(send_terminal_layout(viewer), 0); // the form's reply was read before the layout's
    Fl::wait(0.05);
    EXPECT_EQ(viewer.regions[0].result, "None");
}

// No address: -14 before any message id is taken, so the first request to a terminal later still
// goes out with id 0.
TEST_F(TerminalTest, NoAddressUsesNoMessageId)
{
    connect_to_terminal(viewer, "");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to "});
    EXPECT_FALSE(viewer.terminal_connected);
    std::string host;
    const auto fake = FakeDisplay::onOwnLoopback(5900, "", host);
    ASSERT_TRUE(fake);
    connect_to_terminal(viewer, host);
    EXPECT_TRUE(viewer.terminal_connected);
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
    connect_to_terminal(viewer, host);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to " + host});
    EXPECT_FALSE(viewer.terminal_connected);
    EXPECT_EQ(viewer.connect_button->image(), button_image(ButtonImage::TerminalCross));
    EXPECT_EQ(qorgui::viewerTransport()->address(), "");
}

} // namespace
