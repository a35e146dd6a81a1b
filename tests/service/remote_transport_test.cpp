// The terminal build's transport against the test display server, a process of its own on an
// AF_UNIX path or on a loopback address of its own (port 5900 + N): GUI_DISPLAY, links made on
// demand and after a drop, replies by message id, the end of a link, inlining for remote displays,
// the "info" cache, and pages rendered to PNG by the display.
#include "service/ui_remote.h"

#include "common/base/log.h"
#include "service/dialog_fixture.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/display_queries.h"
#include "service/fake_display.h"
#include "service/html_to_png.h"
#include "service/service_test_support.h"
#include "service/test_seams.h"
#include "service/transport.h"
#include "service/ui_region.h"
#include "service/waits.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace qorgui;
using qortest::CallbackLog;
using qortest::FakeDisplay;

namespace {

using Values = std::map<std::string, std::string>;

TEST(DisplayList, GuiDisplayNamesTcpOrPipeDisplays)
{
    struct Case {
        const char* value;
        std::string want; // per display "host:port" or "pipe:path", then "+" when remote
    };
    const Case cases[] = {
        {nullptr, "127.0.0.1:5900"},
        {"", "127.0.0.1:5900"},
        {" \t\n", "127.0.0.1:5900"},
        {"192.168.1.20:2 /tmp/gui.sock", "192.168.1.20:5902+ pipe:/tmp/gui.sock"},
        {":12", "127.0.0.1:5912+"},
        {":9 :10", "127.0.0.1:5909 127.0.0.1:5910+"},
        {"localhost:0", "localhost:5900"},
        {"127.0.0.2:0", "127.0.0.2:5900+"},
        {"h:abc", "h:5900+"},
        {":-1", "127.0.0.1:5899"},
        {":65536", "127.0.0.1:5900"},
        {":99999999999", "127.0.0.1:5899"}, // saturated at 2147483647, modulo 65536
        {"gui", "pipe:gui"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string got;
        for (const DisplayEndpoint& d : parseDisplayList(cases[i].value)) {
            got += got.empty() ? "" : " ";
            got += d.pipe ? "pipe:" + d.name : d.host + ":" + std::to_string(d.port);
            got += d.remote ? "+" : "";
        }
        EXPECT_EQ(got, cases[i].want) << i;
    }
}

TEST(DisplayList, IsReadOnceWithoutConnecting)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    ASSERT_EQ(::setenv("GUI_DISPLAY", "192.168.1.20:2 /tmp/gui.sock", 1), 0);
    useRemoteTransport();
    EXPECT_EQ(uiDisplayCount(), 2);
    ASSERT_EQ(::setenv("GUI_DISPLAY", ":0", 1), 0);
    EXPECT_EQ(uiDisplayCount(), 2);
    // on the library's channel, also when the first count comes from outside every other call
    EXPECT_EQ(log.count("|GUICL:info|GUI_DISPLAY=192.168.1.20:2 /tmp/gui.sock\n"), 1) << log.text();
    EXPECT_EQ(log.count("connect"), 0) << log.text();
    setTransport(nullptr);
}

std::mutex gPauseLock;
std::vector<int> gPauses;
std::function<void()> gOnPause;

void recordPause(int ms)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(gPauseLock);
        gPauses.push_back(ms);
        hook = gOnPause;
    }
    if (hook)
        hook();
}

// From the fixture tree (the fake's "info" names the model K480), with pauses that return at once.
class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qortest::freshService();
        {
            std::lock_guard<std::mutex> lock(gPauseLock);
            gPauses.clear();
            gOnPause = nullptr;
        }
        ASSERT_EQ(::chdir(qortest::sourcePath("tests/data/gui").c_str()), 0);
        seams::setSleep(recordPause);
        seams::setConnectTimeoutMs(2000);
    }
    void TearDown() override
    {
        setTransport(nullptr);
        setSyncWaitLimit(-1);
    }

    // Installs the transport for these displays.
    static void use(const std::string& displays)
    {
        ASSERT_EQ(::setenv("GUI_DISPLAY", displays.c_str(), 1), 0);
        useRemoteTransport();
    }
    static std::vector<int> pauses()
    {
        std::lock_guard<std::mutex> lock(gPauseLock);
        return gPauses;
    }
    // Starts a dialog without callback; its transaction id.
    static int start(int display, int region, UICB callback = nullptr, void* user = nullptr)
    {
        const int txn = uiInvokeAsync(display, region, {}, "<p>dialog</p>", callback, user);
        EXPECT_GE(txn, 0);
        return txn;
    }
    // The actions a fake recorded, in order.
    static std::string actions(const FakeDisplay& fake)
    {
        std::string out;
        for (const FakeDisplay::Record& r : fake.records()) {
            qoripc::JSObject payload;
            payload.parse(r.payload.c_str());
            out += (out.empty() ? "" : ",") +
                   static_cast<const qoripc::JSObject&>(payload)("action").getString();
        }
        return out;
    }
};

// Where a fake display server listens: a path in a temporary folder, or a loopback address of its
// own, 127.x.y.z:5900 + 3, so that tests running at once never meet.
struct Endpoint {
    bool tcp;
    std::string listen;  // the fake's "ADDR:PORT", or its path
    std::string display; // the GUI_DISPLAY word naming it

    Endpoint(bool overTcp, const qortest::TempDir& dir, const std::string& name) : tcp(overTcp)
    {
        if (!tcp) {
            listen = display = dir.path() + "/" + name + ".sock";
            return;
        }
        static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
        const std::string host = "127." + std::to_string(1 + random() % 254) + "." +
                                 std::to_string(random() % 256) + "." + std::to_string(1 + random() % 254);
        listen = host + ":5903";
        display = host + ":3";
    }
    std::unique_ptr<FakeDisplay> start(const std::string& scenario = std::string()) const
    {
        return tcp ? FakeDisplay::onTcp(listen, scenario) : FakeDisplay::onUnixPath(scenario, listen);
    }
};

// A fake of either kind at an endpoint of its own, and the GUI_DISPLAY word naming it.
std::unique_ptr<FakeDisplay> startFake(bool tcp, const std::string& scenario, std::string& display)
{
    static qortest::TempDir* const dir = new qortest::TempDir;
    static int count = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const Endpoint endpoint(tcp, *dir, "fake" + std::to_string(count++));
        auto fake = endpoint.start(scenario);
        if (fake->ready()) {
            display = endpoint.display;
            return fake;
        }
    }
    return nullptr;
}

class BothEndpoints : public RemoteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BothEndpoints, ADialogEndToEnd)
{
    std::string display;
    const auto fake =
        startFake(GetParam(),
                  R"({"action":"form","reg_id":1,"steps":[{"reply":{"result":-303,"value":{"a":"5"}}},)"
                  R"({"after_ms":10,"reply":{"result":0,"value":{"a":"6"}}}]})",
                  display);
    ASSERT_TRUE(fake);
    use(display);
    CallbackLog events;
    start(0, 1, CallbackLog::callback, &events);
    ASSERT_TRUE(events.wait(2));
    EXPECT_EQ(events.types(), "UPDATE,RESULT");
    EXPECT_EQ(events.events()[0].values.at("a"), "5");
    EXPECT_EQ(events.events()[1].values.at("a"), "6");
    const UIRegion region{0, 0, 0, -1, -1, 0};
    EXPECT_EQ(uiLayout(&region, 1), 0);
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0);
    EXPECT_EQ(info("model").getString(), "K480");
    EXPECT_EQ(actions(*fake), "info,form,layout"); // "info" asked once, for the display's properties
    EXPECT_TRUE(pauses().empty());
}

TEST_F(RemoteTest, ARemoteDisplaysRequestGoesOutSelfContainedALocalOneDoesNot)
{
    std::string remoteName, localName;
    const auto remote = startFake(true, "", remoteName);
    const auto local = startFake(false, "", localName);
    ASSERT_TRUE(remote && local);
    use(remoteName + " " + localName);
    start(0, 1);
    start(1, 1);
    ASSERT_TRUE(remote->waitForRecords(2));
    ASSERT_TRUE(local->waitForRecords(2));
    const std::string text = "<p><img src=\"logo.png\"></p>";
    ASSERT_GE(uiInvokeAsync(0, 2, {}, text, nullptr, nullptr), 0);
    ASSERT_GE(uiInvokeAsync(1, 2, {}, text, nullptr, nullptr), 0);
    ASSERT_TRUE(remote->waitForRecords(3));
    ASSERT_TRUE(local->waitForRecords(3));
    // Python as the oracle: the data URL decodes to the file's bytes, and the style sheet came along
    const qortest::ProcessResult r =
        qortest::runPython(R"(
import base64, hashlib, json, re, sys
remote = json.loads(json.loads(open(sys.argv[1]).readlines()[2])["payload"])
local = json.loads(json.loads(open(sys.argv[2]).readlines()[2])["payload"])
data = re.search(r'src=.data:image/png;base64,([A-Za-z0-9+/=]+)', remote["text"]).group(1)
want = hashlib.md5(open("www/K480/logo.png", "rb").read()).hexdigest()
print(hashlib.md5(base64.b64decode(data)).hexdigest() == want, "data:image/png;base64," in remote.get("cssdata", ""),
      local["text"] == '<p><img src="logo.png"></p>', "cssdata" not in local)
)",
                           "", "'" + remote->recordPath() + "' '" + local->recordPath() + "'");
    EXPECT_EQ(r.out, "True True True True\n") << r.out;
}

TEST_P(BothEndpoints, TheLinkIsMadeWhenTheDisplayServerComesUp)
{
    qortest::TempDir dir;
    const Endpoint endpoint(GetParam(), dir, "late");
    std::unique_ptr<FakeDisplay> fake;
    gOnPause = [&] {
        if (pauses().size() == 3)
            fake = endpoint.start();
    };
    use(endpoint.display);
    start(0, 1);
    gOnPause = nullptr;
    ASSERT_TRUE(fake && fake->ready());
    EXPECT_EQ(pauses(), (std::vector<int>{1000, 1000, 1000}));
    ASSERT_TRUE(fake->waitForRecords(2));
    EXPECT_EQ(actions(*fake), "info,form");
}

TEST_F(RemoteTest, NoDisplayServerAtAllGivesMinus14AfterThirtyAttempts)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    use(dir.path() + "/nobody.sock");
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(pauses().size(), 29u);
    EXPECT_EQ(log.count("failed to open " + dir.path() + "/nobody.sock (retry in 1 sec)\n"), 29)
        << log.text();
    EXPECT_EQ(log.count("failed to open " + dir.path() + "/nobody.sock\n"), 1);
    // nothing remembered: the next request tries as often again
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(pauses().size(), 58u);
}

TEST_F(RemoteTest, EachConnectionAttemptEndsAtItsBound)
{
    // a display server that never answers: without the bound the first attempt would wait for the
    // system's own connection timeout, minutes
    const qortest::UnansweredListener silent("127.0.0.1", 0);
    ASSERT_TRUE(silent.ready());
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    seams::setConnectTimeoutMs(10);
    use(":" + std::to_string(silent.port() - 5900));
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(pauses().size(), 29u);
    const std::string where = "127.0.0.1:" + std::to_string(silent.port());
    EXPECT_EQ(log.count("failed to connect to " + where + " (retry in 1 sec)\n"), 29) << log.text();
    EXPECT_EQ(log.count("failed to connect to " + where + "\n"), 1);
}

TEST_P(BothEndpoints, ALinkThatEndsFailsOnlyItsDisplaysRequestsAndIsMadeAgain)
{
    const std::string silent = R"({"action":"form","steps":[{"none":true}]})";
    qortest::TempDir dir;
    const Endpoint endpoint0(GetParam(), dir, "d0");
    auto fake0 = endpoint0.start(silent);
    auto fake1 = FakeDisplay::onUnixPath(silent);
    ASSERT_TRUE(fake0->ready() && fake1->ready()) << fake0->log();
    use(endpoint0.display + " " + fake1->address());
    const int a = start(0, 1), b = start(0, 2), c = start(1, 1);
    ASSERT_TRUE(fake0->waitForRecords(3));
    ASSERT_TRUE(fake1->waitForRecords(2));
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0);
    EXPECT_EQ(actions(*fake0), "info,form,form"); // cached on this link

    int resultA = 0, resultB = 0;
    std::thread waitA([&] {
        Values v;
        resultA = uiInvokeWait(a, v, qortest::kThreadDeadlineMs);
    });
    std::thread waitB([&] {
        Values v;
        resultB = uiInvokeWait(b, v, qortest::kThreadDeadlineMs);
    });
    fake0->stop();
    waitA.join();
    waitB.join();
    EXPECT_EQ(resultA, -14);
    EXPECT_EQ(resultB, -14);
    Values values;
    EXPECT_EQ(uiInvokeWait(c, values, 0), -13); // display 1 waits on

    fake0 = endpoint0.start(silent);
    ASSERT_TRUE(fake0->ready()) << fake0->log();
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0); // asked again on the new link
    start(0, 3);
    ASSERT_TRUE(fake0->waitForRecords(2));
    EXPECT_EQ(actions(*fake0), "info,form");
    EXPECT_EQ(actions(*fake1), "info,form");
}

// Starts joinable threads (the task-queue worker) but refuses detached ones (receive threads).
int refuseDetached(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    return detached ? EAGAIN : pthread_create(thread, nullptr, body, arg);
}

TEST_F(RemoteTest, ALinkWhoseReceiveThreadCannotStartIsNotKept)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    auto fake = FakeDisplay::onUnixPath();
    ASSERT_TRUE(fake->ready());
    seams::setThreadStarter(refuseDetached);
    use(fake->address());
    EXPECT_EQ(uiInvokeAsync(0, 1, {}, "<p>x</p>", nullptr, nullptr), -14);
    // the properties' "info" and the dialog: each made a link that nobody would read
    EXPECT_EQ(log.count("cannot start the receive thread of display 0\n"), 2) << log.text();
    seams::setThreadStarter(nullptr);
    EXPECT_GE(uiInvokeAsync(0, 1, {}, "<p>x</p>", nullptr, nullptr), 0);
    ASSERT_TRUE(fake->waitForRecords(1));
    EXPECT_EQ(actions(*fake), "form");
}

TEST_F(RemoteTest, SentLinesHideTheValues)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    auto fake = FakeDisplay::onUnixPath();
    ASSERT_TRUE(fake->ready());
    use(fake->address());
    ASSERT_GE(uiInvokeAsync(0, 1, {{"pin", "1234"}}, "<p>x</p>", nullptr, nullptr), 0);
    ASSERT_TRUE(fake->waitForRecords(2));
    EXPECT_EQ(log.count("send message (req_id=1): {\"action\":\"form\""), 1) << log.text();
    EXPECT_EQ(log.count("\"value\":{\"pin\":\"<4 bytes>\"}"), 1) << log.text();
    EXPECT_EQ(log.text().find("1234"), std::string::npos);
}

TEST_F(RemoteTest, MessageIdsAreSharedByAllDisplays)
{
    auto fake0 = FakeDisplay::onUnixPath();
    auto fake1 = FakeDisplay::onUnixPath();
    ASSERT_TRUE(fake0->ready() && fake1->ready());
    use(fake0->address() + " " + fake1->address());
    start(0, 1); // info 0, form 1
    start(1, 1); // info 2, form 3
    ASSERT_TRUE(fake0->waitForRecords(2));
    ASSERT_TRUE(fake1->waitForRecords(2));
    EXPECT_EQ(fake0->records()[0].id, 0);
    EXPECT_EQ(fake0->records()[1].id, 1);
    EXPECT_EQ(fake1->records()[0].id, 2);
    EXPECT_EQ(fake1->records()[1].id, 3);
}

// A reply above the 2 MiB that replies are read up to (here "info" of 3 MiB) ends its request with
// -14 at once, logged with its size and the limit; the link is dropped as for any framing fault,
// which ends the other requests still waiting on it, and the next request makes a new one.
TEST_P(BothEndpoints, AnOversizeReplyEndsItsRequestAndTheLink)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    std::string display;
    const auto fake = startFake(GetParam(),
                                R"({"action":"info","times":1,"steps":[{"oversize":3145728}]})"
                                "\n"
                                R"({"action":"form","reg_id":5,"steps":[{"oversize":true}]})"
                                "\n"
                                R"({"action":"form","reg_id":6,"steps":[{"none":true}]})"
                                "\n"
                                R"({"action":"form","reg_id":7,"steps":[{"reply":7}]})",
                                display);
    ASSERT_TRUE(fake);
    use(display);
    qoripc::JSObject info;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    // not the wait for the rest of a frame (10 s), let alone for ever; the 3 MiB take a moment
    // under the sanitizers on a busy machine
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(6));
    EXPECT_EQ(log.count("|GUICL:error|reply of 3145728 bytes refused (req_id=0): replies are read up to "
                        "2097152 bytes; the link is dropped\n"),
              1)
        << log.text();

    // a dialog waiting on the link, then one answered too long: both end, the second by its id
    const int waiting = start(0, 6);
    const int big = start(0, 5);
    Values values;
    EXPECT_EQ(uiInvokeWait(big, values, -1), -14);
    EXPECT_EQ(uiInvokeWait(waiting, values, -1), -14);
    EXPECT_EQ(uiInvokeWait(start(0, 7), values, -1), 7); // on a new link
    // the second "info" is the one the display's properties ask for
    EXPECT_EQ(actions(*fake), "info,info,form,form,form");
}

// A reply header whose length field is below 4 (0, or 0xFFFFFFFF: -1 read as signed), and nothing
// after it: neither the id it carries nor where the next frame starts can be trusted. As for an
// oversize reply, every request waiting on the link ends with -14 at once, with an error line naming
// the field, and the next request makes a new link.
TEST_P(BothEndpoints, AReplyHeaderWithALengthFieldBelowFourEndsTheRequestsAndTheLink)
{
    // bounded, so that a request the transport never ends fails with -13 instead of hanging
    setSyncWaitLimit(qortest::kThreadDeadlineMs);
    for (const char* field : {"0", "4294967295"}) {
        seams::forgetProperties(); // made anew, as in the first round: they ask for "info"
        qortest::TempDir dir;
        qortest::LogCapture log(dir.path() + "/log.txt");
        const std::string header = std::string(R"("steps":[{"length_field":)") + field + "}]";
        std::string display;
        const auto fake = startFake(GetParam(),
                                    R"({"action":"info","times":1,)" + header + "}\n" +
                                        R"({"action":"form","reg_id":5,"times":1,)" + header + "}\n" +
                                        R"({"action":"form","reg_id":6,"steps":[{"none":true}]})",
                                    display);
        ASSERT_TRUE(fake);
        use(display);
        qoripc::JSObject info;
        ASSERT_EQ(uiGetTerminalInfo(0, info), -14) << field;
        const std::string shown = field == std::string("0") ? "0" : "-1";
        EXPECT_EQ(log.count("|GUICL:error|reply with length field " + shown +
                            " refused (req_id=0): a length field is at least 4; the link is dropped\n"),
                  1)
            << log.text();

        // a dialog waiting on the link, then one answered with the header: both end
        const int waiting = start(0, 6);
        const int answered = start(0, 5);
        Values values;
        EXPECT_EQ(uiInvokeWait(answered, values, qortest::kThreadDeadlineMs), -14) << field;
        EXPECT_EQ(uiInvokeWait(waiting, values, qortest::kThreadDeadlineMs), -14) << field;
        EXPECT_EQ(uiGetTerminalInfo(0, info), 0) << field; // on a new link
        EXPECT_EQ(info("model").getString(), "K480");
        EXPECT_EQ(actions(*fake), "info,info,form,form,info") << field;
    }
}

TEST_F(RemoteTest, FourThreadsSendWhileTheDisplayClosesAfterSomeFrames)
{
    auto fake = FakeDisplay::onUnixPath(R"({"action":"form","times":12,"steps":[{"reply":0}]}
{"action":"form","steps":[{"close":true}]})");
    ASSERT_TRUE(fake->ready());
    use(fake->address());
    std::atomic<int> answered{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                const int txn = uiInvokeAsync(0, t, {}, "<p>x</p>", nullptr, nullptr);
                Values values;
                const int r = txn < 0 ? txn : uiInvokeWait(txn, values, qortest::kThreadDeadlineMs);
                EXPECT_TRUE(r == 0 || r == -14) << r;
                ++(r == 0 ? answered : failed);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answered + failed, 32);
    EXPECT_GE(answered.load(), 1);
    EXPECT_GE(failed.load(), 1);
}

TEST_F(RemoteTest, APageRenderedByTheDisplayIsItsPng)
{
    auto fake = FakeDisplay::onUnixPath();
    ASSERT_TRUE(fake->ready());
    use(fake->address());
    std::vector<unsigned char> png;
    ASSERT_EQ(uiURL2PNGData(png, 30, 20, {}, "page.html"), 0);
    qortest::TempDir dir;
    const std::string ours = dir.path() + "/ours.png";
    ASSERT_TRUE(qortest::writeFile(ours, std::string(png.begin(), png.end())));
    const std::string theirs = dir.path() + "/theirs.png";
    const qortest::ProcessResult made =
        qortest::runCommand("/usr/bin/python3 '" + qortest::sourcePath("tests/peers/fake_guisvc.py") +
                            "' --write-png 30 20 '" + theirs + "'");
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_EQ(qortest::readFile(ours), qortest::readFile(theirs)); // byte for byte, so the same md5
    const qortest::ProcessResult check = qortest::runCommand("/usr/bin/pngcheck '" + ours + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("(30x20, 24-bit RGB"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Remote, BothEndpoints, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Tcp" : "Pipe";
                         });

} // namespace
