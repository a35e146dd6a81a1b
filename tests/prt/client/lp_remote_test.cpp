// The remote printer protocol against the test printer server. Each case starts with the client
// as a process starts it: LPD is read once per process.
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "prt/client/client_log.h"
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/lp_remote.h"
#include "prt/client/prt.h"
#include "support/log_capture.h"
#include "support/loopback_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

using qortest::FakePrinter;

namespace {

class LpRemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client forgets its start-up and its printer before each case, so the LPD a case sets
        // afterwards is the one its first connection reads.
        qortest::freshPrinterClient();
        ::unsetenv("LPD");
    }

    qortest::TempDir dir_;
    qorprt::ClientLogChannel channel_;
    // Its constructor sets the shared counters back to 0, so each case counts its own pauses, and
    // the retry pauses of one second take no time.
    qortest::PauseCounter pauses_;
};

TEST_F(LpRemoteTest, UnsetLpdMeansPrinterZeroOnThisHost)
{
    // The capture must be open before connectPrinter(), because LPD is read and logged during that
    // call.
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    std::unique_ptr<qoripc::IPC> link = qorprt::connectPrinter();
    const std::string text = log.text();
    EXPECT_NE(text.find("|LPD=:0\n"), std::string::npos) << text;
    // whether or not something listens there, the attempts went to 127.0.0.1:5950
    EXPECT_TRUE(text.find("connected to 127.0.0.1:5950\n") != std::string::npos ||
                text.find("failed to connect to 127.0.0.1:5950\n") != std::string::npos)
        << text;
}

// A printer that refuses is tried again after each of 30 pauses. The failure after the last pause
// ends the attempts, and the caller gets a null link.
TEST_F(LpRemoteTest, RefusedPrinterIsTriedThirtyTimesWithPauses)
{
    const qortest::LoopbackSocket refusing(qortest::LoopbackSocket::kNotListening);
    ASSERT_GT(refusing.port(), 0);
    qortest::setPrinter("127.0.0.1:" + std::to_string(refusing.port() - qorprt::kPrinterBasePort));
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    EXPECT_EQ(qorprt::connectPrinter(), nullptr);
    EXPECT_EQ(qortest::PauseCounter::calls, 30);
    // Each pause is 1000 ms, the "1 sec" of the retry line.
    EXPECT_EQ(qortest::PauseCounter::totalMs, 30 * 1000);
    const std::string target = "127.0.0.1:" + std::to_string(refusing.port());
    // The full line up to its end is counted, so the retry lines and the final line, which share
    // their beginning, are not mixed up.
    EXPECT_EQ(log.count("|failed to connect to " + target + " (retry in 1 sec)\n"), 30);
    EXPECT_EQ(log.count("|failed to connect to " + target + "\n"), 1);
    // A failure that will be retried is logged as a note; only the last one is an error.
    EXPECT_EQ(log.count(":note|"), 30);
    EXPECT_EQ(log.count(":error|"), 1);
}

TEST_F(LpRemoteTest, MissingEndpointIsTriedThirtyTimesWithPauses)
{
    const std::string path = dir_.path() + "/nobody.sock";
    // A name without ':' is taken as the path of a local endpoint. Nothing has created this one,
    // so each attempt fails on opening it, and the retries follow the same count as over TCP.
    qortest::setPrinter(path);
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    EXPECT_EQ(qorprt::connectPrinter(), nullptr);
    EXPECT_EQ(qortest::PauseCounter::calls, 30);
    EXPECT_EQ(log.count("|failed to open " + path + " (retry in 1 sec)\n"), 30);
    EXPECT_EQ(log.count("|failed to open " + path + "\n"), 1);
}

TEST_F(LpRemoteTest, EachConnectionAttemptIsBounded)
{
    // a listener whose queue is full leaves further connections unanswered
    const qortest::LoopbackSocket listener(0);
    ASSERT_GT(listener.port(), 0);
    // The connections are kept in the vector so that they go on filling the listener's queue while
    // connectPrinter() runs. Their results are not checked, since the later ones are expected to
    // find the queue full.
    std::vector<std::unique_ptr<qoripc::TCP>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<qoripc::TCP>());
        fillers.back()->connect("127.0.0.1", static_cast<unsigned short>(listener.port()), 50);
    }
    // The setter returns the bound it replaces, which also checks the default of 5000 ms. The last
    // line of the case puts it back, as the setting would otherwise stay for whatever runs next in
    // the process.
    EXPECT_EQ(qorgui::seams::setConnectTimeoutMs(10), 5000);
    qortest::setPrinter(":" + std::to_string(listener.port() - qorprt::kPrinterBasePort));
    const auto start = std::chrono::steady_clock::now();
    // The 30 retries and the final attempt each wait 10 ms for an answer, about 310 ms in all; the
    // check below asks for 300 ms as the lower limit.
    EXPECT_EQ(qorprt::connectPrinter(), nullptr);
    // every attempt ran into its bound (a refused one would end at once)
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30 * 10));
    EXPECT_EQ(qortest::PauseCounter::calls, 30);
    qorgui::seams::setConnectTimeoutMs(5000);
}

TEST_F(LpRemoteTest, LocalhostReachesTheServer)
{
    auto fake = FakePrinter::onTcp();
    ASSERT_TRUE(fake->ready());
    const std::string lpd = fake->lpd();
    qortest::setPrinter("localhost" + lpd.substr(lpd.find(':')));
    int width = 0;
    // Property 3 is the print width. The client keeps no value of its own for it and asks the
    // printer, so an answer proves the connection.
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
    EXPECT_EQ(width, 384);
    // The first attempt connected; a retry would have been counted.
    EXPECT_EQ(qortest::PauseCounter::calls, 0);
}

TEST_F(LpRemoteTest, PathReachesTheServerThroughALocalEndpoint)
{
    auto fake = FakePrinter::onUnixPath();
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    int width = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
    EXPECT_EQ(width, 384);
    ASSERT_TRUE(fake->waitForRecords(1));
    // The comparison covers the whole payload, so it also shows that no device is sent while none
    // is set.
    EXPECT_EQ(fake->records()[0].payload, "{\"action\":\"width\"}");
}

TEST_F(LpRemoteTest, QueryResultsAndValues)
{
    // A line with "times":1 answers one request of its action and is then used up. The next line
    // for that action takes over, and after the last one the server gives its built-in answer.
    auto fake = FakePrinter::onUnixPath(R"({"action":"state","times":1,"steps":[{"reply":-3}]}
{"action":"width","times":1,"steps":[{"reply":{"result":-3}}]}
{"action":"head_voltage","times":1,"steps":[{"reply":{"status":0}}]}
{"action":"head_voltage","times":1,"steps":[{"close":true}]}
{"action":"head_temperature","times":1,"steps":[{"raw":"hot"}]}
{"action":"head_temperature","times":1,"steps":[{"length_field":0}]}
{"action":"head_temperature","times":1,"steps":[{"length_field":4294967295}]}
)");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    struct Case {
        unsigned id;
        int result;
        int value; // 77: left untouched
    };
    // The order matters, because each query uses up a line of the scenario. Property 0 asks for
    // "state", 1 for "head_temperature", 2 for "head_voltage" and 3 for "width", so cases 4 and 5
    // meet the two voltage lines and cases 6 to 8 the three temperature lines.
    const Case cases[] = {
        {0, 0, -3},   // the state is an answer whatever its sign
        {0, 0, 0},    // built in
        {3, -3, 77},  // a negative width is an error, and no value
        {3, 0, 384},  // built in
        {2, -24, 77}, // no numeric result
        {2, -24, 77}, // the link ended before the reply
        {1, -24, 77}, // no JSON
        {1, -24, 77}, // a reply header with a length field below 4 (0, then -1), and nothing after it
        {1, -24, 77}, {1, 0, 35}, {2, 0, 24},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 77 is no answer in this scenario, so finding it afterwards means that the call did not
        // write the value.
        int value = 77;
        EXPECT_EQ(qorprt::prtGetPropertyInt(cases[i].id, &value), cases[i].result) << "case " << i;
        EXPECT_EQ(value, cases[i].value) << "case " << i;
    }
    // the device goes with every query once it is set
    ASSERT_EQ(qorprt::prtSetPropertyString(6, "p1"), 0);
    int value = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &value), 0);
    // Queries that failed were recorded too: 11 cases and the width query with the device make 12
    // records.
    ASSERT_TRUE(fake->waitForRecords(std::size(cases) + 1));
    const auto records = fake->records();
    EXPECT_EQ(records.front().payload, "{\"action\":\"state\"}");
    EXPECT_EQ(records.back().payload, "{\"action\":\"width\",\"device\":\"p1\"}");
    for (const auto& record : records)
        EXPECT_EQ(record.id, 0);
}

TEST_F(LpRemoteTest, BusyPrinterRefusesJobsAndQueriesAtOnce)
{
    // The server holds the reply until the file "go" appears in its folder, so the job stays in
    // progress for as long as the case needs, without depending on timing.
    auto fake =
        FakePrinter::onUnixPath(R"({"action":"print","steps":[{"wait_for":"@DIR@/go","reply":{"result":0}}]}
)");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    ASSERT_EQ(qorprt::prtPrintHTMLAsync({}, "<p>one</p>", 0, nullptr, nullptr), 0);
    int value = 77;
    // -1 means busy. The call returns before it writes the value, so the 77 is still there.
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &value), -1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>two</p>", 0), -1);
    EXPECT_EQ(qorprt::prtPrintURLAsync({}, "x.html", 0, nullptr, nullptr), -1);
    std::string html = "kept";
    // The last argument 1 asks for HTML rendered by the printer, so this call is refused like a
    // job; with 0 it would not need the printer.
    EXPECT_EQ(qorprt::prtHTML2HTML({}, "<p>three</p>", html, 1), -1);
    fake->openGate("go");
    // -1 waits until the reply is there. Collecting the result ends the busy state, so the query
    // after it gets through.
    EXPECT_EQ(qorprt::prtWaitResult(-1), 0);
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &value), 0);
    EXPECT_EQ(value, 384);
    ASSERT_TRUE(fake->waitForRecords(2));
    EXPECT_EQ(fake->records().size(), 2u); // nothing of the refused ones went out
}

TEST_F(LpRemoteTest, TimedWaitLeavesTheJobPendingForTheNextWait)
{
    auto fake =
        FakePrinter::onUnixPath(R"({"action":"print","steps":[{"wait_for":"@DIR@/go","reply":{"result":7}}]}
)");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    ASSERT_EQ(qorprt::prtPrintHTMLAsync({}, "<p>x</p>", 0, nullptr, nullptr), 0);
    // The gate is still closed, so the wait runs out with -41. This is not the job's result: the
    // job goes on and its reply can still be collected.
    EXPECT_EQ(qorprt::prtWaitResult(100), -41);
    EXPECT_EQ(log.count("|receive message timeout\n"), 1);
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>y</p>", 0), -1); // still busy
    fake->openGate("go");
    // The second wait gets the reply of the same job. It also ends the job, so a third wait has
    // nothing to wait for and returns 0.
    EXPECT_EQ(qorprt::prtWaitResult(-1), 7);
    EXPECT_EQ(qorprt::prtWaitResult(-1), 0); // no job any more
    EXPECT_EQ(log.count("|received message: {\"result\":7}\n"), 1);
}

TEST_F(LpRemoteTest, ResultsOfPrintReplies)
{
    // The "text" member picks the line by a part of the job's text. The '<' of the closing tag
    // belongs to the pattern: without it "case1" would also match the job "case10", which is meant
    // to get the built-in answer.
    auto fake = FakePrinter::onUnixPath(R"({"action":"print","text":"case0<","steps":[{"reply":{"result":5}}]}
{"action":"print","text":"case1<","steps":[{"reply":3}]}
{"action":"print","text":"case2<","steps":[{"reply":{"status":0}}]}
{"action":"print","text":"case3<","steps":[{"raw":"late"}]}
{"action":"print","text":"case4<","steps":[{"close":true}]}
{"action":"print","text":"case5<","steps":[{"oversize":true}]}
{"action":"print","text":"case6<","steps":[{"junk":"xyz"},{"reply":-8}]}
{"action":"print","text":"case7<","steps":[{"reply":{"result":-2.5}}]}
{"action":"print","text":"case8<","steps":[{"length_field":0}]}
{"action":"print","text":"case9<","steps":[{"length_field":4294967295}]}
)");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    // each job ends with its result and leaves the printer free for the next; a reply header with
    // a length field below 4 and nothing after it (cases 8 and 9) ends its job at once
    const int want[] = {5, 3, -24, -24, -24, -24, -8, -2, -24, -24, 0};
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>case" + std::to_string(i) + "</p>", 0), want[i])
            << "case " << i;
    // A job that had left the printer busy would make this query return -1.
    int width = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
}

TEST_F(LpRemoteTest, LinkClosedBeforeTheReplyEndsTheJob)
{
    // "times":1 limits the closed link to the first job, so the job at the end gets the built-in
    // answer 0.
    auto fake = FakePrinter::onTcp("127.0.0.1:0", R"({"action":"print","times":1,"steps":[{"close":true}]}
)");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    ASSERT_EQ(qorprt::prtPrintHTMLAsync({}, "<p>x</p>", 0, nullptr, nullptr), 0);
    // The lost link ends the wait with -24 before the limit is reached, which would give -41. The
    // failure counts as the job's result, so the next wait finds no job.
    EXPECT_EQ(qorprt::prtWaitResult(10000), -24);
    EXPECT_EQ(log.count("|receive message failed\n"), 1);
    EXPECT_EQ(qorprt::prtWaitResult(0), 0);
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>again</p>", 0), 0);
}

// A printer server on another host cannot read this host's files: the job carries them.
TEST_F(LpRemoteTest, JobToAnotherHostGoesOutSelfContained)
{
    auto fake = FakePrinter::onTcp("127.0.0.2:0");
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    ASSERT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);
    EXPECT_EQ(qorprt::prtPrintURL({{"amount", "5.00"}}, "receipt.html", 0), 0);
    int width = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
    ASSERT_TRUE(fake->waitForRecords(2));
    const auto records = fake->records();
    const qoripc::JSObject job = qortest::parsedJson(records[0].payload);
    // Python's base64 as the oracle of the data URL
    const qortest::ProcessResult encoded = qortest::runPython(
        "import base64, sys\nprint(base64.b64encode(open(sys.argv[1], 'rb').read()).decode())\n", "",
        qortest::printFixtures() + "/logo.png");
    ASSERT_EQ(encoded.status, 0);
    // The first line is taken without the line end that Python's print adds, because the data URL
    // must match byte for byte.
    const std::string dataUrl = "data:image/png;base64," + qortest::splitLines(encoded.out).at(0);
    const std::string text = job("text").getString();
    EXPECT_NE(text.find(dataUrl), std::string::npos) << text;
    EXPECT_EQ(text.find("logo.png"), std::string::npos) << text;
    // The style sheet's text goes out in "cssdata" with its own reference to the picture replaced
    // as well.
    EXPECT_NE(job("cssdata").getString().find("url('" + dataUrl + "')"), std::string::npos)
        << job("cssdata").getString();
    EXPECT_EQ(records[1].payload, "{\"action\":\"width\"}"); // queries go as they are
}

TEST_F(LpRemoteTest, JobToThisHostKeepsItsReferences)
{
    auto fake = FakePrinter::onTcp();
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    ASSERT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);
    EXPECT_EQ(qorprt::prtPrintURL({}, "receipt.html", 0), 0);
    ASSERT_TRUE(fake->waitForRecords(1));
    const qoripc::JSObject job = qortest::parsedJson(fake->records()[0].payload);
    // The server shares the file system with the client, so the picture stays a relative name and
    // the style sheet's contents are not sent along.
    EXPECT_NE(job("text").getString().find("<img src=\"logo.png\">"), std::string::npos)
        << job("text").getString();
    EXPECT_FALSE(job.exists("cssdata"));
}

} // namespace
