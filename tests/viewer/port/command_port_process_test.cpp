#include "../panelscope_process.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <vector>

// The command port of a running panelscope against clients of its own (tests/peers/cmdport_client.py,
// each a process): peers that send slowly or not at all hold neither the window nor a valid peer,
// and no request takes longer than its frame limit. The suite runs under ThreadSanitizer too.
namespace {

using qortest::cmdportClient;
using qortest::Instance;
using qortest::ProcessResult;
using qortest::shellQuote;
using qortest::TempDir;
using qortest::ViewerUser;

// The seconds a client line ends with (--elapsed), -1 when there are none.
double elapsed(const std::string& line)
{
    const size_t space = line.find_last_of(' ');
    return space == std::string::npos ? -1.0 : std::atof(line.c_str() + space + 1);
}

// How often `needle` occurs in `text`.
size_t count(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// How many times each "command port: ..." line of the log occurs, one line each ("12 x ...").
std::string portLines(const std::string& log)
{
    std::map<std::string, int> seen;
    for (const std::string& line : qortest::splitLines(log)) {
        const size_t at = line.find("command port: ");
        if (at != std::string::npos)
            ++seen[line.substr(at)];
    }
    std::string out;
    for (const auto& [line, n] : seen)
        out += std::to_string(n) + " x " + line + "\n";
    return out;
}

std::future<ProcessResult> startClient(int port, const std::string& args)
{
    return std::async(std::launch::async, [port, args] { return cmdportClient(port, args); });
}

const char* const kLate = "command port: request refused (no whole request in time)";
const char* const kSilent = "command port: request refused (nothing came in time)";
const char* const kRefused = "command port: request refused (";
const char* const kTooMany = "command port: request refused (too many connections)";
const char* const kQueued = "none may go yet: the next wait in the queue";

// A header byte every 3 s, or the header and then a payload byte every 3 s: each connection is cut
// 10 s after its first byte, whatever keeps coming; a connection that sends nothing, 5 s after it
// was taken.
TEST(CommandPort, SlowRequestsEndAtTheFrameLimit)
{
    ViewerUser user;
    Instance viewer(user, "--device " + shellQuote(qortest::titledDevice(user.work, "Slow test")),
                    user.work.path());
    ASSERT_TRUE(viewer.listening()) << viewer.log();
    // with a silent connection beside it, open until this client ends
    auto header = startClient(user.port, "--idle 1 --trickle 3 --elapsed --timeout 60");
    auto payload = startClient(user.port, "--trickle 3 --burst 12 --elapsed --timeout 60 --json " +
                                              shellQuote("{\"url\":\"none.html\"}"));
    for (auto* client : {&header, &payload}) {
        const std::string line = client->get().out;
        EXPECT_EQ(line.rfind("closed ", 0), 0u) << line;
        EXPECT_GE(elapsed(line), 9.8) << line;
        EXPECT_LE(elapsed(line), 11.0) << line;
    }
    EXPECT_EQ(count(viewer.log(), kLate), 2u) << viewer.log();
    EXPECT_EQ(count(viewer.log(), kSilent), 1u) << viewer.log();
    EXPECT_EQ(viewer.log().find("command port request"), std::string::npos);
}

// Fifty silent connections and a trickling one: a valid request behind them is answered at once,
// and the window goes on taking keys meanwhile.
TEST(CommandPort, IdleAndSlowPeersHoldNeitherTheWindowNorAValidRequest)
{
    ViewerUser user;
    TempDir folder;
    folder.write("page.html", "<button action=\"return 1\" accesskey=\"1\">one</button>");
    folder.write("page.dat", "[return]\n1=next.html\n");
    folder.write("next.html", "<p>the next dialog</p>");
    Instance viewer(user,
                    "--device " + shellQuote(qortest::titledDevice(user.work, "Crowd test")) + " page.html",
                    folder.path());
    ASSERT_TRUE(viewer.listening()) << viewer.log();
    const unsigned long main = viewer.window("Crowd test");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(viewer.logged("refresh dialog"));

    auto trickle = startClient(user.port, "--trickle 3 --elapsed --timeout 60");
    ASSERT_TRUE(qortest::waitFor([&] { return qortest::establishedTo(user.port) >= 1; }));
    auto crowd = startClient(user.port, "--idle 50 --elapsed --timeout 12 --json " +
                                            shellQuote("{\"screenshot\":\"crowd.png\"}"));
    ASSERT_TRUE(viewer.logged("command port request: {\"screenshot\":\"crowd.png\"}"));
    const size_t before = viewer.log().size();
    // the key 1 of the keyboard reaches the dialog: its button's access key, the next dialog
    EXPECT_EQ(qortest::runCommand("xdotool windowfocus --sync " + std::to_string(main) + " key 1").status, 0);
    ASSERT_TRUE(viewer.logged("the next dialog", before)) << viewer.log().substr(before);

    const std::string answer = crowd.get().out;
    EXPECT_EQ(answer.rfind("reply 0 504E5343 ", 0), 0u) << answer;
    EXPECT_LE(elapsed(answer), 12.0) << answer;
    EXPECT_TRUE(qortest::waitFor([&] {
        return qortest::runCommand("pngcheck -q " + shellQuote(folder.path() + "/crowd.png") + " 2>&1")
                   .status == 0;
    }));
    const std::string cut = trickle.get().out;
    EXPECT_EQ(cut.rfind("closed ", 0), 0u) << cut;
    EXPECT_LE(elapsed(cut), 11.0) << cut;

    // the key was taken while the trickling connection was still open; the silent ones ended
    // unanswered, each on its own (at its limit, or closed by the client before)
    const std::string log = viewer.log();
    EXPECT_LT(log.find("the next dialog", before), log.find(kLate)) << log.substr(before);
    EXPECT_EQ(count(log, kRefused), 51u) << log;
    EXPECT_EQ(count(log, "command port request:"), 1u) << log;
}

// Fifty connections that write a byte every 0.5 s (each one cut comes again), and ten valid
// requests sent all at once, each followed at once by forty silent connections: far more than the
// 64 the port holds. Each request is written 50 ms after its connect, as a second start writes once
// it knows who listens. None is dropped, whether it has come whole when the bound bites or has
// only just connected.
TEST(CommandPort, AFloodDropsNoWholeRequest)
{
    ViewerUser user;
    Instance viewer(user, "--device " + shellQuote(qortest::titledDevice(user.work, "Flood test")),
                    user.work.path());
    ASSERT_TRUE(viewer.listening()) << viewer.log();
    qortest::Background crowd(
        qortest::cmdportClientCommand(user.port, "--trickling 50 --trickling-every 0.5 --hold 120") +
        " >/dev/null");
    ASSERT_TRUE(qortest::waitFor([&] { return qortest::establishedTo(user.port) >= 50; }));
    std::vector<std::future<ProcessResult>> requests;
    for (int i = 1; i <= 10; ++i)
        requests.push_back(startClient(user.port, "--write-after 0.05 --idle-after 40 --timeout 20 --id " +
                                                      std::to_string(i) + " --json " +
                                                      shellQuote("{\"check_terminal\":true}")));
    int answered = 0;
    std::string outcomes;
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::string line = requests[i].get().out;
        outcomes += line;
        answered += line == "reply " + std::to_string(i + 1) + " 504E5343 {\"model\":\"none\"}\n";
    }
    EXPECT_EQ(answered, 10) << outcomes << portLines(viewer.log());
    // the port was full: connections made room, or the next ones waited in the queue
    EXPECT_TRUE(viewer.log().find(kTooMany) != std::string::npos ||
                viewer.log().find(kQueued) != std::string::npos)
        << "the bound was never reached";
}

// Sixty-four connections of the viewer's own user that have each written all of a frame but its
// last byte hold every place the port has, and each one the viewer closes comes again at once. Ten
// second starts one after another (--check-terminal) are each answered: one that has only just
// connected, and has had no time to write, stays, and one of those that have held an unfinished
// frame longest goes. (A start that is dropped prints nothing and returns 0 all the same.)
TEST(CommandPort, SecondStartsAreAnsweredWhileConnectionsHoldThePort)
{
    ViewerUser user;
    Instance viewer(user, "--device " + shellQuote(qortest::titledDevice(user.work, "Hold test")),
                    user.work.path());
    ASSERT_TRUE(viewer.listening()) << viewer.log();
    qortest::Background holders(qortest::cmdportClientCommand(user.port, "--holding 64 --hold 120") +
                                " >/dev/null");
    ASSERT_TRUE(qortest::waitFor([&] { return qortest::establishedTo(user.port) >= 64; }));
    int answered = 0;
    std::string outcomes;
    for (int i = 1; i <= 10; ++i) {
        const ProcessResult start = user.run("--check-terminal", user.work.path());
        outcomes +=
            std::to_string(i) + ": status " + std::to_string(start.status) + " \"" + start.out + "\"\n";
        answered += start.status == 0 && start.out == "none\n";
    }
    EXPECT_EQ(answered, 10) << outcomes << portLines(viewer.log());
    // the holders were past their grace: each start took the place of one
    EXPECT_GE(count(viewer.log(), kTooMany), 10u) << portLines(viewer.log());
}

} // namespace
