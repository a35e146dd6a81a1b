// Replies: what each reply does to its transaction, the next page of a -200 (its query, its two
// directories, its confinement, a page not found), continuation on a thread of its own, and the
// transactions that end with -14 when a thread or a job cannot start.
#include "service/replies.h"

#include "service/dialog_fixture.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/service_test_support.h"
#include "service/task_queue.h"
#include "service/test_seams.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "service/waits.h"
#include "support/fresh_process.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

using namespace qorgui;
using qortest::CallbackLog;
using qortest::Gate;

namespace {

using Values = std::map<std::string, std::string>;

class Replies : public qortest::DialogTest {
protected:
    // Starts a dialog in region 1 with the value in=1; its transaction id.
    int start(CallbackLog* events = nullptr)
    {
        const int txn = uiInvokeAsync(0, 1, {{"in", "1"}}, "<p>first</p>",
                                      events ? CallbackLog::callback : nullptr, events);
        EXPECT_GE(txn, 0);
        return txn;
    }
    // The message id of the latest request of a transaction.
    static int messageOf(int txn) { return UITransaction::find(txn)->messageId.load(); }
    static void reply(int txn, const std::string& text)
    {
        qortest::RecordingTransport::deliver(messageOf(txn), text);
    }
};

std::string dump(const Values& values)
{
    std::string out;
    for (const auto& [k, v] : values)
        out += k + "=" + v + ";";
    return out;
}

TEST_F(Replies, EachReplyEndsOrKeepsItsDialog)
{
    struct Case {
        std::string reply;
        int result; // -13: still pending
        std::string values;
    };
    const Case cases[] = {
        {"5", 5, "in=1;"},
        {"{\"result\":2.9}", 2, "in=1;"},
        {"{\"result\":\"5\"}", -15, "in=1;"},
        {"{\"result\":true}", -15, "in=1;"},
        {"not json", -15, "in=1;"},
        {"", -15, "in=1;"},
        {"{\"result\":-18}", -18, "in=1;"},
        {"{\"result\":0,\"value\":{\"in\":\"2\",\"n\":7,\"o\":{\"a\":1},\"s\":null}}", 0,
         "in=2;n=7;o={\"a\":1};s=null;"},
        {"{\"result\":-303,\"value\":{\"in\":\"x\"}}", -13, ""},
        {"{\"result\":-304,\"value\":{\"in\":\"x\"}}", -13, ""},
        {"{\"value\":{\"in\":\"x\"}}", -15, "in=x;"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int txn = start();
        reply(txn, c.reply);
        qoripc::JSObject got;
        Values values;
        EXPECT_EQ(waitResult(txn, got, values, 0), c.result) << i;
        EXPECT_EQ(dump(values), c.values) << i;
        if (c.result == -13) {
            EXPECT_NE(UITransaction::find(txn), nullptr) << i;
        }
    }
}

// No request goes out under a negative id; -1 (0xFFFFFFFF on the wire) is what a transaction holds
// that sent nothing, as one whose page ended itself. A reply under such an id is logged and reaches
// no transaction: the one answered here keeps its result, the one that was sent keeps waiting.
TEST_F(Replies, AReplyUnderAnIdNeverSentChangesNothing)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    const int answeredHere = uiInvokeAsync(0, 1, {{"in", "1"}}, "<?exit return 2?>", nullptr, nullptr);
    ASSERT_GE(answeredHere, 0);
    ASSERT_TRUE(qortest::drainTaskQueue());
    ASSERT_EQ(messageOf(answeredHere), -1); // listed until a wait takes it
    const int sent = start();
    qortest::RecordingTransport::deliver(-1, "{\"result\":7,\"value\":{\"in\":\"x\"}}");
    EXPECT_EQ(log.count("recv message (req_id=-1): "), 1) << log.text();
    qoripc::JSObject got;
    Values values;
    EXPECT_EQ(waitResult(answeredHere, got, values, 0), 2);
    EXPECT_EQ(dump(values), "in=1;");
    EXPECT_EQ(waitResult(sent, got, values, 0), -13);
}

TEST_F(Replies, UpdatesKeepTheDialogOpenAndIgnoredRepliesChangeNothing)
{
    CallbackLog events;
    const int txn = start(&events);
    reply(txn, "{\"result\":-303,\"value\":{\"in\":\"2\",\"u\":\"1\"}}");
    reply(txn,
          "{\"result\":-304,\"value\":{\"in\":\"ignored\"},\"statistics\":{\"draw\":{\"s\":3,\"ns\":4}}}");
    {
        const std::shared_ptr<UITransaction> t = UITransaction::find(txn);
        std::lock_guard<std::mutex> lock(t->mutex);
        EXPECT_EQ(t->reply->dump(),
                  "{\"result\":-304,\"statistics\":{\"draw\":{\"ns\":4,\"s\":3}},\"value\":{\"in\":"
                  "\"ignored\"}}"); // the stored reply is replaced
        EXPECT_FALSE(t->done.load());
    }
    reply(txn, "{\"result\":6,\"value\":{\"f\":\"1\"}}");
    ASSERT_TRUE(events.wait(3));
    EXPECT_EQ(events.types(), "UPDATE,STATISTICS,RESULT");
    const std::vector<qortest::CallbackEvent> seen = events.events();
    EXPECT_EQ(dump(seen[0].values), "in=2;u=1;");
    EXPECT_EQ(seen[1].statistics.draw_s, 3);
    EXPECT_EQ(seen[1].statistics.draw_ns, 4);
    EXPECT_EQ(dump(seen[2].values), "f=1;in=2;u=1;");
    EXPECT_EQ(seen[2].result, 6);
    ASSERT_TRUE(qortest::drainTaskQueue());
    EXPECT_EQ(UITransaction::find(txn), nullptr); // gone after its final callback
}

TEST_F(Replies, CallbacksComeInOrderWithTheirStatisticsAndErrorLists)
{
    CallbackLog events;
    const int txn = start(&events);
    reply(txn,
          "{\"result\":-303,\"error_list\":[{\"type\":1,\"name\":\"a\"}],\"statistics\":{\"start\":{\"s\":1,"
          "\"ns\":2},\"css\":{\"s\":3,\"ns\":4},\"html\":{\"s\":5,\"ns\":6},\"draw\":{\"s\":7,\"ns\":8}}}");
    reply(txn, "{\"result\":0,\"error_list\":[{\"type\":2,\"name\":\"b\"},{\"type\":3}]}");
    ASSERT_TRUE(events.wait(5));
    EXPECT_EQ(events.types(), "STATISTICS,ERROR_LIST,UPDATE,ERROR_LIST,RESULT");
    const std::vector<qortest::CallbackEvent> seen = events.events();
    const UIStatistics& s = seen[0].statistics;
    EXPECT_EQ(std::vector<int>(
                  {s.start_s, s.start_ns, s.css_s, s.css_ns, s.html_s, s.html_ns, s.draw_s, s.draw_ns}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    // delivered once each: the second list holds only the second reply's entries
    ASSERT_EQ(seen[1].errors.size(), 1u);
    EXPECT_EQ(seen[1].errors[0].name, "a");
    ASSERT_EQ(seen[3].errors.size(), 2u);
    EXPECT_EQ(seen[3].errors[0].type, 2);
    EXPECT_EQ(seen[3].errors[1].name, "");
    EXPECT_TRUE(seen[4].errors.empty());
    for (const qortest::CallbackEvent& event : seen)
        EXPECT_EQ(event.thread, seen[0].thread); // all on the one worker
}

TEST_F(Replies, WithoutACallbackErrorListsAccumulateForTheWait)
{
    const int txn = start();
    reply(txn, "{\"result\":-303,\"error_list\":[{\"type\":1,\"name\":\"a\"}]}");
    reply(txn,
          "{\"result\":0,\"error_list\":[{\"type\":2,\"name\":\"b\"}],\"statistics\":{\"css\":{\"ns\":9}}}");
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, 0), 0);
    const ThreadContext* context = threadContext();
    ASSERT_EQ(context->errors.size(), 2u);
    EXPECT_EQ(context->errors[0].name + context->errors[1].name, "ab");
    EXPECT_EQ(context->statistics.css_ns, 9);
}

TEST_F(Replies, ALoadReplySendsTheNextPageWithTheValuesOfItsQuery)
{
    CallbackLog events;
    const int txn = start(&events);
    reply(txn, "{\"result\":-200,\"url\":\"next.html?a=1&b&c=x%3Dy\",\"value\":{\"v\":\"2\"}}");
    const qoripc::JSObject next = sent().at(1);
    EXPECT_EQ(next("text").getString(), "<p>next 1</p>");
    EXPECT_EQ(next("value").dump(), "{\"a\":\"1\",\"c\":\"x=y\",\"in\":\"1\",\"v\":\"2\"}");
    EXPECT_EQ(next("basedir").getString(), resource_);
    EXPECT_EQ(next("reg_id").getInt(), 1);
    EXPECT_EQ(messageOf(txn), request(1).messageId);
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.types(), "LOAD");
    EXPECT_EQ(events.events()[0].url, "next.html");

    // a reply to the first page's message id no longer finds the transaction
    qortest::RecordingTransport::deliver(request(0).messageId, "9");
    reply(txn, "3");
    ASSERT_TRUE(events.wait(2));
    EXPECT_EQ(events.events()[1].result, 3);
}

TEST_F(Replies, NextPagesComeFromTheResourceThenTheDefaultDirectory)
{
    const int txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"sub/inner.html\"}");
    EXPECT_EQ(sent().at(1)("basedir").getString(), resource_ + "/sub");
    // from a sub-directory, back up within the resource directory
    reply(txn, "{\"result\":-200,\"url\":\"../next.html\"}");
    EXPECT_EQ(sent().at(2)("text").getString(), "<p>next </p>");
    // a page only the default directory has
    reply(txn, "{\"result\":-200,\"url\":\"fallback.html\"}");
    EXPECT_EQ(sent().at(3)("basedir").getString(), default_);
    EXPECT_EQ(sent().at(3)("text").getString(), "<p>only in the default directory</p>");
    // and from there to one of the resource directory again
    reply(txn, "{\"result\":-200,\"url\":\"next.html\"}");
    EXPECT_EQ(sent().at(4)("basedir").getString(), resource_);
}

TEST_F(Replies, ADisplaysUrlStaysInTheDirectoryOfTheDialog)
{
    struct Case {
        std::string url;
        bool loads;
    };
    const Case cases[] = {
        {"next.html", true},    {"sub/../next.html", true}, {"./sub/inner.html", true},
        {"/etc/hosts", false},  {"../../x.html", false},    {"../default/fallback.html", false},
        {"sub/../../x", false},
    };
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const size_t before = sent().size();
        const int txn = start();
        reply(txn, "{\"result\":-200,\"url\":\"" + cases[i].url + "\"}");
        Values values;
        if (cases[i].loads) {
            EXPECT_EQ(sent().size(), before + 2) << i;
            EXPECT_EQ(uiInvokeWait(txn, values, 0), -13) << i;
        } else {
            EXPECT_EQ(sent().size(), before + 1) << i;
            EXPECT_EQ(uiInvokeWait(txn, values, 0), -7) << i;
        }
    }
    EXPECT_EQ(log.count("No permission to load URL /etc/hosts"), 1) << log.text();
    EXPECT_EQ(log.count("No permission to load URL "), 4) << log.text();
}

TEST_F(Replies, APagesOwnLoadExitMayLeaveTheDirectory)
{
    const int txn = uiInvokeAsync(0, 1, {}, "<?exit load ../default/fallback.html?>", nullptr, nullptr);
    ASSERT_GE(txn, 0);
    EXPECT_EQ(request(0).messageId >= 0, true);
    EXPECT_EQ(sent().at(0)("text").getString(), "<p>only in the default directory</p>");
}

TEST_F(Replies, TheRestrictedDirectoryIsTestedOnTheFirstCandidate)
{
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_RESTRICT2DIR, resource_), 0);
    const int txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"fallback.html\"}"); // read from the default directory
    EXPECT_EQ(sent().at(1)("basedir").getString(), default_);
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_RESTRICT2DIR, default_), 0);
    const int other = start();
    reply(other, "{\"result\":-200,\"url\":\"fallback.html\"}"); // first candidate outside
    Values values;
    EXPECT_EQ(uiInvokeWait(other, values, 0), -7);
}

TEST_F(Replies, APageNotFoundIsAnnouncedThenEndsItsDialog)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    CallbackLog events;
    const int txn = start(&events);
    reply(txn, "{\"result\":-200,\"url\":\"missing.html\"}");
    // the worker shows the message as a dialog of its own in the same region
    const qoripc::JSObject notice = [&] {
        request(1);
        return sent()[1];
    }();
    EXPECT_EQ(notice("action").getString(), "form");
    EXPECT_EQ(notice("text").getString(), resource_ + "/missing.html not found");
    EXPECT_EQ(notice("reg_id").getInt(), 1);
    EXPECT_TRUE(pauses().empty());
    answer(1, "0");
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.types(), "RESULT");
    EXPECT_EQ(events.events()[0].result, -17);
    EXPECT_EQ(pauses(), std::vector<int>{5000});
    EXPECT_EQ(log.count("URL not found: " + resource_ + "/missing.html;" + default_ + "/missing.html\n"), 1)
        << log.text();
}

TEST_F(Replies, APageChangeWhileTheNoticeIsShownLeavesTheDialogAlone)
{
    CallbackLog events;
    const int txn = start(&events);
    const int first = messageOf(txn);
    reply(txn, "{\"result\":-200,\"url\":\"missing.html\"}");
    request(1); // the notice, waiting for its end on the worker
    qortest::RecordingTransport::deliver(first, "{\"result\":-200,\"url\":\"next.html\"}");
    EXPECT_EQ(sent().at(2)("text").getString(), "<p>next </p>");
    answer(1, "0");
    ASSERT_TRUE(qortest::drainTaskQueue());
    EXPECT_EQ(pauses(), std::vector<int>{5000});
    EXPECT_EQ(events.types(), "LOAD"); // the notice's job found the dialog moved on
    reply(txn, "8");
    ASSERT_TRUE(events.wait(2));
    EXPECT_EQ(events.events()[1].result, 8);
}

// The "js" handler of these tests: "body" blocks until the gate opens, "head" returns at once;
// both note the thread they ran on.
struct ScriptProbe {
    Gate gate;
    Gate entered;
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};
ScriptProbe* gProbe = nullptr;

bool probeHandler(void*, const std::string& args, Values&, std::string& out, std::string&, std::string&,
                  const qorhtml::ExtContext*)
{
    {
        std::lock_guard<std::mutex> lock(gProbe->mutex);
        gProbe->threads.push_back(std::this_thread::get_id());
    }
    if (args == "body") {
        gProbe->entered.open();
        gProbe->gate.wait();
    }
    out = "ran";
    return true;
}

class Continuation : public Replies {
protected:
    void SetUp() override
    {
        Replies::SetUp();
        gProbe = &probe_;
        qorhtml::register_script_handler("js", probeHandler, nullptr);
    }
    void TearDown() override
    {
        probe_.gate.open();
        Replies::TearDown();
    }
    ScriptProbe probe_;
};

TEST_F(Continuation, APageWithScriptInItsBodyContinuesOnAThreadOfItsOwn)
{
    CallbackLog events;
    const int txn = start(&events);
    reply(txn, "{\"result\":-200,\"url\":\"js_body.html\"}"); // returns while the script waits
    ASSERT_TRUE(probe_.entered.wait());
    EXPECT_EQ(sent().size(), 1u);
    probe_.gate.open();
    EXPECT_EQ(request(1).messageId >= 0, true);
    EXPECT_EQ(sent().at(1)("text").getString(), "<p>scripted ran</p>");
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.types(), "LOAD");
    std::lock_guard<std::mutex> lock(probe_.mutex);
    ASSERT_EQ(probe_.threads.size(), 1u);
    EXPECT_NE(probe_.threads[0], std::this_thread::get_id());
}

TEST_F(Continuation, AScriptOnlyInTheHeadRunsOnTheReplysThread)
{
    const int txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"js_head.html\"}");
    EXPECT_EQ(sent().size(), 2u); // sent before the reply's call returned
    EXPECT_EQ(sent().at(1)("head").getString(), "ran");
    std::lock_guard<std::mutex> lock(probe_.mutex);
    ASSERT_EQ(probe_.threads.size(), 1u);
    EXPECT_EQ(probe_.threads[0], std::this_thread::get_id());
}

// Starts joinable threads (the task-queue worker) but refuses detached ones (continuations).
int refuseDetached(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    if (detached)
        return EAGAIN;
    return pthread_create(thread, nullptr, body, arg);
}
// Refuses every thread: the task queue cannot start its worker.
int refuseAll(pthread_t*, void* (*)(void*), void*, bool)
{
    return EAGAIN;
}

TEST_F(Continuation, AContinuationThatCannotStartEndsItsDialogWithMinus14)
{
    seams::setThreadStarter(refuseDetached);
    CallbackLog events;
    const int txn = start(&events);
    reply(txn, "{\"result\":-200,\"url\":\"js_body.html\"}");
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.types(), "RESULT");
    EXPECT_EQ(events.events()[0].result, -14);
    seams::setThreadStarter(nullptr);
}

TEST_F(Replies, JobsTheQueueRefusesEndTheirDialogsWithMinus14)
{
    // the queue refuses a job only while its worker has not started: before the first job of the
    // process
    if (!qortest::freshProcess())
        return;
    seams::setThreadStarter(refuseAll);
    Values values;
    // a page's own exit: its reply job
    const int exited = uiInvokeAsync(0, 1, {}, "<?exit return 3?>", nullptr, nullptr);
    ASSERT_GE(exited, 0);
    EXPECT_EQ(uiInvokeWait(exited, values, 0), -14);
    // a next page that ends itself
    int txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"ends.html\"}");
    EXPECT_EQ(uiInvokeWait(txn, values, 0), -14);
    // a next page not found: its notice
    txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"missing.html\"}");
    EXPECT_EQ(uiInvokeWait(txn, values, 0), -14);
    seams::setThreadStarter(nullptr);
    EXPECT_TRUE(pauses().empty());
}

TEST_F(Replies, ANextPageThatEndsItselfIsAnsweredOnTheWorker)
{
    const int txn = start();
    reply(txn, "{\"result\":-200,\"url\":\"ends.html\"}");
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, -1), 5);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(Replies, ReceivedAndShortcutLinesHideTheValues)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    const int txn = start();
    const int id = messageOf(txn);
    reply(txn, "{\"result\":0,\"value\":{\"pin\":\"1234\"}}");
    ASSERT_GE(uiInvokeAsync(0, 1, {{"card", "4111"}}, "<?exit return 2?>", nullptr, nullptr), 0);
    ASSERT_TRUE(qortest::drainTaskQueue());
    qortest::RecordingTransport::deliver(999, "not json 1234");
    const std::string text = log.text();
    EXPECT_EQ(log.count("recv message (req_id=" + std::to_string(id) +
                        "): {\"result\":0,\"value\":{\"pin\":\"<4 bytes>\"}}\n"),
              1)
        << text;
    EXPECT_EQ(log.count("recv message (req_id=shortcut): {\"result\":2}\n"), 1) << text;
    EXPECT_EQ(log.count("recv message (req_id=999): <13 bytes, not JSON>\n"), 1) << text;
    EXPECT_EQ(text.find("1234"), std::string::npos) << text;
}

} // namespace
