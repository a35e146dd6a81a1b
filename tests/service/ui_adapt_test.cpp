// The viewer's transport against the test display server as a process of its own, on a loopback
// address of its own at port 5900: the link made on demand and again after it ended, direct replies
// to their caller, mirrored dialogs' replies to the region whose request they answer, the bound of
// the synchronous calls, a receive thread that cannot start, and sends racing a disconnect.
#include "service/ui_adapt.h"

#include "ipc/json.h"
#include "service/dialog_fixture.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/display_queries.h"
#include "service/fake_display.h"
#include "service/request_builders.h"
#include "service/service_test_support.h"
#include "service/test_seams.h"
#include "service/transport.h"
#include "service/ui_region.h"
#include "service/waits.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace qorgui;
using qortest::CallbackLog;
using qortest::FakeDisplay;

namespace {

using Values = std::map<std::string, std::string>;

// The main thread's wake-up queue, replaced: jobs wait here until the test runs them.
struct JobQueue {
    std::mutex mutex;
    std::condition_variable cond;
    std::deque<std::pair<void (*)(void*), void*>> jobs;
    bool full = false;
    size_t ran = 0; // jobs run since the start of the test
};
JobQueue& jobQueue()
{
    static JobQueue* const queue = new JobQueue;
    return *queue;
}

int queueJob(void (*job)(void*), void* data)
{
    JobQueue& q = jobQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.full)
        return -1;
    q.jobs.emplace_back(job, data);
    q.cond.notify_all();
    return 0;
}

// Runs the queued jobs until n have run since the start of the test, or the deadline passed.
bool runJobs(size_t n)
{
    JobQueue& q = jobQueue();
    while (q.ran < n) {
        std::pair<void (*)(void*), void*> job;
        {
            std::unique_lock<std::mutex> lock(q.mutex);
            if (!q.cond.wait_for(lock, qortest::kThreadDeadline, [&] { return !q.jobs.empty(); }))
                return false;
            job = q.jobs.front();
            q.jobs.pop_front();
        }
        job.first(job.second);
        ++q.ran;
    }
    return true;
}

size_t queuedJobs()
{
    JobQueue& q = jobQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.jobs.size();
}

// "<?exit return 3?>" ends the page with its argument as exit text.
bool exitHandler(void*, const std::string& args, std::map<std::string, std::string>&, std::string&,
                 std::string&, std::string& exitText, const qorhtml::ExtContext*)
{
    exitText = args;
    return true;
}

std::string freshHost()
{
    return FakeDisplay::ownLoopbackHost();
}

// The viewer's side in a test: regions as (region id, no_inputs, message id of the last mirrored
// dialog: none until one went out), and the replies handleResult got, as "region:result". Both
// hooks must run on the thread that runs the queued jobs (the test's, as the viewer's main thread),
// never on the receive thread.
struct FakeViewer {
    std::mutex mutex;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> offMainThread{false};
    struct Region {
        Region(int id, bool noInputs) : id(id), noInputs(noInputs) {}
        int id;
        bool noInputs;
        std::optional<int> msgId;
    };
    std::vector<Region> regions;
    std::vector<std::string> results;

    TerminalRegions hooks()
    {
        return {[this](int messageId) -> std::optional<int> {
                    if (std::this_thread::get_id() != mainThread)
                        offMainThread = true;
                    std::lock_guard<std::mutex> lock(mutex);
                    for (const Region& r : regions)
                        if (r.msgId == messageId) {
                            if (r.id == -1 || r.noInputs)
                                return std::nullopt;
                            return r.id;
                        }
                    return std::nullopt;
                },
                [this](int region, const qoripc::JSObject& reply) {
                    if (std::this_thread::get_id() != mainThread)
                        offMainThread = true;
                    std::lock_guard<std::mutex> lock(mutex);
                    results.push_back(std::to_string(region) + ":" + std::to_string(replyResult(reply)));
                }};
    }
    // Mirrors a dialog of a region as the viewer does: the message id of its request stored beside
    // the region.
    int mirror(size_t index, const std::string& text = "<p>x</p>", UICB callback = nullptr,
               void* user = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int messageId = -1;
        const int txn = uiInvokeAsync(0, regions[index].id, {}, text, callback, user, &messageId);
        regions[index].msgId = messageId >= 0 ? std::optional<int>(messageId) : std::nullopt;
        return txn;
    }
    std::vector<std::string> got()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }
};

class UiAdaptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a fresh service, queue and message ids, as each case would have in a process of its own
        qortest::freshService();
        {
            JobQueue& q = jobQueue();
            std::lock_guard<std::mutex> lock(q.mutex);
            // replies an earlier case left unrun are freed unread: their viewer is gone
            for (const auto& job : q.jobs)
                if (job.first == deliverNotification)
                    delete static_cast<RegionReply*>(job.second);
            q.jobs.clear();
            q.full = false;
            q.ran = 0;
        }
        // message ids from a base of the case's own: no reply or end of an earlier case's link can
        // meet them, and the expectations count from it
        static int32_t nextBase = 0;
        base_ = nextBase;
        nextBase += 100000;
        viewerTransport()->setNextMessageId(base_);
        ASSERT_EQ(::chdir(qortest::sourcePath("tests/data/gui").c_str()), 0);
        seams::setConnectTimeoutMs(2000);
        qorhtml::register_script_handler("exit", exitHandler, nullptr);
        setNotificationPoster(queueJob);
        setTransport(viewerTransport());
        viewerTransport()->setRegions(viewer.hooks());
        // the display's properties made while not connected: no "info" among the records
        getProperties(0);
    }
    void TearDown() override
    {
        setTerminalAddress("");
        setSyncWaitLimit(-1);
    }
    // A fake on a loopback address of its own at port 5900; its host.
    static std::unique_ptr<FakeDisplay> startFake(const std::string& scenario, std::string& host)
    {
        return FakeDisplay::onOwnLoopback(5900, scenario, host);
    }
    // A fake as above, and the transport's address set to it.
    std::unique_ptr<FakeDisplay> connect(const std::string& scenario = std::string())
    {
        auto fake = startFake(scenario, host);
        if (fake)
            setTerminalAddress(host);
        return fake;
    }
    // The fake's records as "link:action#id", the ids counted from the case's base.
    std::string actions(const FakeDisplay& fake) const
    {
        std::string out;
        for (const FakeDisplay::Record& r : fake.records()) {
            qoripc::JSObject payload;
            payload.parse(r.payload.c_str());
            out += (out.empty() ? "" : ",") + std::to_string(r.link) + ":" +
                   static_cast<const qoripc::JSObject&>(payload)("action").getString() + "#" +
                   std::to_string(r.id - base_);
        }
        return out;
    }
    static const UIRegion* oneRegion()
    {
        static const UIRegion region{0, 0, 0, -1, -1, 0};
        return &region;
    }

    // The message id of the n-th request of the case.
    std::string idOf(int n) const { return std::to_string(base_ + n); }

    FakeViewer viewer;
    std::string host; // the fake's address
    int32_t base_ = 0;
};

TEST_F(UiAdaptTest, NoAddressOrNoTerminalUsesNoMessageId)
{
    const qoripc::JSObject layout = layoutRequest(oneRegion(), 1, nullptr, 0, *getProperties(0));
    EXPECT_EQ(uiDisplayCount(), 1);
    EXPECT_EQ(uiLayout(oneRegion(), 1), -14); // no address: at once
    qoripc::JSObject info("stale");
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(info.dump(), "null");
    EXPECT_EQ(uiGetTerminalInfo(1, info), -21);
    setTerminalAddress(freshHost()); // nothing listens there
    EXPECT_EQ(sendMessage(0, layout), -14);
    const auto fake = connect();
    ASSERT_TRUE(fake);
    EXPECT_EQ(viewerTransport()->address(), host);
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0);
    EXPECT_EQ(actions(*fake), "0:layout#0"); // the first id that went out
    setTerminalAddress("");
    EXPECT_EQ(viewerTransport()->address(), "");
    EXPECT_EQ(sendMessage(0, layout), -14);
}

TEST_F(UiAdaptTest, DirectRepliesReachTheirCallerASecondOneIsOnlyLogged)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect(
        R"({"action":"layout","steps":[{"reply":{"result":3}},{"after_ms":100,"reply":{"result":4}}]})");
    ASSERT_TRUE(fake);
    EXPECT_EQ(uiLayout(oneRegion(), 1), 3);
    // the second reply to the layout is handed to the transaction layer too, which only logs it
    const std::string second = "recv message (req_id=" + idOf(0) + "): {\"result\":4}\n";
    const auto deadline = std::chrono::steady_clock::now() + qortest::kThreadDeadline;
    while (log.count(second) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(log.count(second), 1) << log.text();
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0);
    EXPECT_EQ(info("model").getString(), "K480");
    EXPECT_EQ(actions(*fake), "0:layout#0,0:info#1");
}

TEST_F(UiAdaptTest, MirroredDialogRepliesGoToTheirRegionOnTheMainThread)
{
    const auto fake = startFake(
        R"({"action":"form","reg_id":1,"steps":[{"reply":{"result":-303,"value":{"a":"5"}}},{"reply":{"result":2}}]}
{"action":"form","reg_id":2,"steps":[{"reply":{"result":-15}}]}
{"action":"form","reg_id":3,"steps":[{"reply":{"result":-8}}]}
{"action":"form","reg_id":4,"steps":[{"raw":"no json"}]}
{"action":"form","reg_id":5,"steps":[{"reply":{"x":1}}]}
{"action":"form","reg_id":6,"steps":[{"reply":7}]}
{"action":"form","steps":[{"reply":{"result":1}}]})",
        host);
    ASSERT_TRUE(fake);
    // regions 2 to 5 get replies that never reach the main thread; 7 has no inputs and the last
    // record's id is -1: theirs reach it and are dropped there
    viewer.regions = {{1, false}, {2, false}, {3, false}, {4, false},
                      {5, false}, {6, false}, {7, true},  {-1, false}};
    setTerminalAddress(host);
    CallbackLog events;
    ASSERT_GE(viewer.mirror(0, "<p>x</p>", CallbackLog::callback, &events), 0);
    ASSERT_TRUE(runJobs(2));
    EXPECT_EQ(viewer.got(), (std::vector<std::string>{"1:-303", "1:2"}));
    // the transaction itself ends with -15: the real answer went to the region
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.events().back().result, -15);

    for (size_t i = 1; i < viewer.regions.size(); ++i)
        ASSERT_GE(viewer.mirror(i), 0) << i;
    // replies are read in order: once the layout's came back, the dialogs' were all handled
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0);
    EXPECT_EQ(actions(*fake),
              "0:form#0,0:form#1,0:form#2,0:form#3,0:form#4,0:form#5,0:form#6,0:form#7,0:layout#8");
    ASSERT_TRUE(runJobs(5));
    EXPECT_EQ(queuedJobs(), 0u);
    EXPECT_EQ(viewer.got(), (std::vector<std::string>{"1:-303", "1:2", "6:7"}));
    EXPECT_FALSE(viewer.offMainThread);
}

TEST_F(UiAdaptTest, TheRightRegionAfterTheCountersParted)
{
    std::string host;
    // region 1's first dialog ends itself; a cancel goes out between; region 2's reply comes late
    const auto fake = startFake(R"({"action":"form","reg_id":2,"steps":[{"after_ms":50,"reply":{"result":5}}]}
{"action":"form","reg_id":1,"steps":[{"reply":{"result":6}}]})",
                                host);
    ASSERT_TRUE(fake);
    viewer.regions = {{1, false}, {2, false}};
    setTerminalAddress(freshHost()); // a failed send: a transaction id used, no message id
    EXPECT_EQ(viewer.mirror(0), -14);
    EXPECT_EQ(viewer.regions[0].msgId, std::nullopt);
    setTerminalAddress(host);
    int none = 0;
    const int ended = uiInvokeAsync(0, 1, {}, "<?exit return 3?>", nullptr, nullptr, &none);
    EXPECT_GE(ended, 0); // a transaction without a request, if the page ends itself
    EXPECT_EQ(none, -1);
    const int pending = viewer.mirror(1);
    ASSERT_GE(pending, 0);
    Values values;
    seams::setCancelWaitMs(1);
    uiInvokeCancel(pending, values); // a request without a transaction
    ASSERT_GE(viewer.mirror(0), 0);
    ASSERT_TRUE(runJobs(2));
    std::vector<std::string> got = viewer.got();
    std::sort(got.begin(), got.end());
    // region 2's dialog was ended by the cancel; region 1's second one answered
    EXPECT_EQ(got, (std::vector<std::string>{"1:6", "2:-1"})) << actions(*fake);
}

TEST_F(UiAdaptTest, TheEndOfTheLinkEndsAWaitingLayoutAndTheNextSendReconnects)
{
    auto fake = connect(R"({"action":"layout","steps":[{"none":true}]})");
    ASSERT_TRUE(fake);
    // bounded, so that a lost end fails with -13 instead of hanging the join
    setSyncWaitLimit(qortest::kThreadDeadlineMs);
    int result = 0;
    std::thread waiter([&] { result = uiLayout(oneRegion(), 1); });
    ASSERT_TRUE(fake->waitForRecords(1));
    fake->stop();
    waiter.join();
    EXPECT_EQ(result, -14);
    fake = FakeDisplay::onTcp(host + ":5900");
    ASSERT_TRUE(fake->ready());
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0); // on a new link
    EXPECT_EQ(actions(*fake), "0:layout#1");
}

// A reply above the 2 MiB that replies are read up to ends its request with -14 at once, with an
// error line naming the size and the limit; the link is dropped and the next request makes a new one.
TEST_F(UiAdaptTest, AnOversizeReplyEndsItsRequestAndTheLink)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    auto fake = connect(R"({"action":"info","times":1,"steps":[{"oversize":3145728}]})");
    ASSERT_TRUE(fake);
    qoripc::JSObject info;
    EXPECT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(log.count("|GUICL:error|reply of 3145728 bytes refused (req_id=" + idOf(0) +
                        "): replies are read up to 2097152 bytes; the link is dropped\n"),
              1)
        << log.text();
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0);
    EXPECT_EQ(info("model").getString(), "K480");
    EXPECT_EQ(actions(*fake), "0:info#0,1:info#1");
}

// A reply header whose length field is below 4 (0, or 0xFFFFFFFF: -1 read as signed), and nothing
// after it, ends every request waiting on the link with -14 at once, with an error line naming the
// field; the link is dropped and the next request makes a new one.
TEST_F(UiAdaptTest, AReplyHeaderWithALengthFieldBelowFourEndsTheRequestsAndTheLink)
{
    // bounded, so that a request the transport never ends fails with -13 instead of hanging
    setSyncWaitLimit(qortest::kThreadDeadlineMs);
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    auto fake = connect(R"({"action":"info","times":1,"steps":[{"length_field":0}]}
{"action":"layout","times":1,"steps":[{"length_field":4294967295}]}
{"action":"form","steps":[{"none":true}]})");
    ASSERT_TRUE(fake);
    qoripc::JSObject info;
    ASSERT_EQ(uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(log.count("|GUICL:error|reply with length field 0 refused (req_id=" + idOf(0) +
                        "): a length field is at least 4; the link is dropped\n"),
              1)
        << log.text();
    // a dialog waiting on the link ends with the layout the header answers
    const int waiting = uiInvokeAsync(0, 1, {}, "<p>x</p>", nullptr, nullptr);
    ASSERT_GE(waiting, 0);
    EXPECT_EQ(uiLayout(oneRegion(), 1), -14);
    EXPECT_EQ(log.count("|GUICL:error|reply with length field -1 refused (req_id=" + idOf(2) +
                        "): a length field is at least 4; the link is dropped\n"),
              1)
        << log.text();
    Values values;
    EXPECT_EQ(uiInvokeWait(waiting, values, qortest::kThreadDeadlineMs), -14);
    EXPECT_EQ(uiGetTerminalInfo(0, info), 0);
    EXPECT_EQ(info("model").getString(), "K480");
    EXPECT_EQ(actions(*fake), "0:info#0,1:form#1,1:layout#2,2:info#3");
}

TEST_F(UiAdaptTest, ADialogWhoseLinkEndedBeforeItsWaitStillGetsTheEnd)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect(R"({"action":"form","steps":[{"none":true}]})");
    ASSERT_TRUE(fake);
    int messageId = -1;
    const int txn = uiInvokeAsync(0, 1, {}, "<p>x</p>", nullptr, nullptr, &messageId);
    ASSERT_GE(txn, 0);
    ASSERT_TRUE(fake->waitForRecords(1));
    // the receive thread fails the pending request before its caller starts to wait
    setTerminalAddress("");
    const std::string ended = "recv message (req_id=" + std::to_string(messageId) + "): -14\n";
    ASSERT_TRUE(qortest::waitFor([&] { return log.count(ended) == 1; })) << log.text();
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, qortest::kThreadDeadlineMs), -14);
}

TEST_F(UiAdaptTest, ASilentTerminalEndsASynchronousCallAtTheBound)
{
    const auto fake = connect(R"({"action":"layout","steps":[{"none":true}]})");
    ASSERT_TRUE(fake);
    EXPECT_EQ(setSyncWaitLimit(50), -1);
    EXPECT_EQ(uiLayout(oneRegion(), 1), -13);
    EXPECT_EQ(setSyncWaitLimit(-1), 50);
}

TEST_F(UiAdaptTest, AConnectionToASilentTerminalEndsAtItsBound)
{
    // a terminal whose queue is full neither accepts nor refuses: without the bound the viewer's
    // request would wait for the system's own connection timeout, minutes
    const std::string silentHost = qortest::FakeDisplay::ownLoopbackHost();
    const qortest::UnansweredListener silent(silentHost, 5900);
    ASSERT_TRUE(silent.ready());
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    seams::setConnectTimeoutMs(10);
    setTerminalAddress(silentHost);
    EXPECT_EQ(uiLayout(oneRegion(), 1), -14);
    EXPECT_EQ(log.count("failed to connect to " + silentHost + ":5900\n"), 1) << log.text();
}

// Starts joinable threads (the task-queue worker) but refuses detached ones (receive threads).
int refuseDetached(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    return detached ? EAGAIN : pthread_create(thread, nullptr, body, arg);
}

TEST_F(UiAdaptTest, AReceiveThreadThatCannotStartLeavesNoLinkAndUsesNoId)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect();
    ASSERT_TRUE(fake);
    seams::setThreadStarter(refuseDetached);
    EXPECT_EQ(uiLayout(oneRegion(), 1), -14);
    EXPECT_EQ(log.count("cannot start the receive thread of " + host + "\n"), 1) << log.text();
    seams::setThreadStarter(nullptr);
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0);
    EXPECT_EQ(actions(*fake), "1:layout#0"); // the link before was closed unused: no record
}

// Before any direct request, "none" is -1 too: a frame under 0xFFFFFFFF is no direct reply and
// ends no transaction that sent nothing (a page that ended itself); on the main thread it finds no
// region and is dropped with a line.
TEST_F(UiAdaptTest, AReplyUnderAnIdNeverSentReachesNoTransactionAndNoRegion)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect(
        R"({"action":"form","steps":[{"id":4294967295,"reply":{"result":7}},{"reply":{"result":1}}]})");
    ASSERT_TRUE(fake);
    viewer.regions = {{1, false}, {2, false}};
    const int answeredHere = uiInvokeAsync(0, 1, {}, "<?exit return 3?>", nullptr, nullptr);
    ASSERT_GE(answeredHere, 0);
    ASSERT_TRUE(qortest::drainTaskQueue());
    ASSERT_GE(viewer.mirror(1), 0);
    ASSERT_TRUE(runJobs(2));
    EXPECT_EQ(viewer.got(), (std::vector<std::string>{"2:1"}));
    EXPECT_EQ(log.count("reply to request -1 dropped: no region's dialog waits for it\n"), 1) << log.text();
    Values values;
    EXPECT_EQ(uiInvokeWait(answeredHere, values, 0), 3);
    EXPECT_EQ(actions(*fake), "0:form#0");
}

TEST_F(UiAdaptTest, AFullWakeUpQueueDropsTheReplyWithALine)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect(R"({"action":"form","steps":[{"reply":{"result":1}}]})");
    ASSERT_TRUE(fake);
    viewer.regions = {{1, false}};
    {
        std::lock_guard<std::mutex> lock(jobQueue().mutex);
        jobQueue().full = true;
    }
    ASSERT_GE(viewer.mirror(0), 0);
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0); // the form's reply was read before the layout's
    EXPECT_EQ(log.count("reply to request " + std::to_string(viewer.regions[0].msgId.value_or(-1)) +
                        " dropped: the main thread's queue is full\n"),
              1)
        << log.text();
    EXPECT_EQ(queuedJobs(), 0u);
}

TEST_F(UiAdaptTest, SentLinesHideTheEnteredValues)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelGuiClient);
    const auto fake = connect();
    ASSERT_TRUE(fake);
    ASSERT_GE(uiInvokeAsync(0, 1, {{"pin", "98765"}}, "<p>x</p>", nullptr, nullptr), 0);
    EXPECT_EQ(uiLayout(oneRegion(), 1), 0);
    EXPECT_EQ(log.count("send message (req_id=" + idOf(0) + "): {\"action\":\"form\""), 1) << log.text();
    EXPECT_EQ(log.text().find("98765"), std::string::npos);
}

TEST_F(UiAdaptTest, SendsRaceDisconnectsAndReconnects)
{
    const auto fake = connect();
    ASSERT_TRUE(fake);
    // every wait is bounded: a reply or a -14 that never comes fails here with -13 instead of
    // holding the run until the harness gives up
    setSyncWaitLimit(qortest::kThreadDeadlineMs);
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&, t] {
            while (!stop.load()) {
                const int txn = uiInvokeAsync(0, t, {}, "<p>x</p>", nullptr, nullptr);
                Values values;
                const int r = txn < 0 ? txn : uiInvokeWait(txn, values, qortest::kThreadDeadlineMs);
                EXPECT_TRUE(r == -15 || r == -14) << r;
            }
        });
    std::thread layouts([&] {
        while (!stop.load()) {
            const int r = uiLayout(oneRegion(), 1);
            EXPECT_TRUE(r == 0 || r == -14 || r == -15) << r;
        }
    });
    // a failure stops and joins the threads before it is reported
    bool recorded = true;
    for (int i = 0; i < 10 && recorded; ++i) {
        setTerminalAddress(host);
        recorded = fake->waitForRecords(fake->recordCount() + 3);
        setTerminalAddress("");
    }
    stop = true;
    setTerminalAddress("");
    for (std::thread& t : senders)
        t.join();
    layouts.join();
    EXPECT_TRUE(recorded);
}

} // namespace
