// Waiting for a dialog, the synchronous dialog with its poll, and cancelling.
#include "service/waits.h"

#include "service/dialog_entry_points.h"
#include "service/dialog_fixture.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/test_seams.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace qorgui;
using qortest::CallbackLog;

namespace {

using Values = std::map<std::string, std::string>;

// The cases play the display themselves. Requests are numbered from 0 in the order sent, cancels
// included, so answer(n, ...) must count a cancel sent in between.
class Waits : public qortest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        seams::setCancelWaitMs(1); // a display that ignores a cancel is given up at once
    }
    // Without a log the dialog has no callback and its result is kept for a wait or a cancel to
    // collect. With one, the result goes to the callback and a wait gets -12. The value "in" sent
    // here comes back in the results unless the reply overrides it.
    int start(CallbackLog* events = nullptr, int region = 1)
    {
        const int txn = uiInvokeAsync(0, region, {{"in", "1"}}, "<p>dialog</p>",
                                      events ? CallbackLog::callback : nullptr, events);
        EXPECT_GE(txn, 0);
        return txn;
    }
};

TEST_F(Waits, ATestOnAPendingDialogLeavesItForALaterWait)
{
    const int txn = start();
    // Stale contents in both outputs show that a wait clears them even when it ends with -13.
    Values values = {{"stale", "1"}};
    qoripc::JSObject reply("stale");
    EXPECT_EQ(waitResult(txn, reply, values, 0), -13);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(reply.getKind(), qoripc::JSObject::kNull);
    // A limit of 0 only tests, 1 really waits for a moment; neither may remove the pending
    // transaction.
    EXPECT_EQ(waitResult(txn, reply, values, 1), -13);
    EXPECT_NE(UITransaction::find(txn), nullptr);

    answer(0, "{\"result\":4,\"value\":{\"out\":\"x\"}}");
    EXPECT_EQ(waitResult(txn, reply, values, 0), 4);
    // The reply's values are merged over those sent: "in" was not answered and keeps "1", "out" is
    // added.
    EXPECT_EQ(values, (Values{{"in", "1"}, {"out", "x"}}));
    EXPECT_EQ(reply("value")("out").getString(), "x");
    EXPECT_EQ(UITransaction::find(txn), nullptr);
    // consumed by the first wait
    EXPECT_EQ(waitResult(txn, reply, values, 0), -12);
    EXPECT_EQ(uiInvokeWait(txn, values, -1), -12);
}

TEST_F(Waits, AnUnlimitedWaitEndsWithTheReplyFromAnotherThread)
{
    const int txn = start();
    // A limit of -1 has no end, so the answer must come from a second thread. A bare number as
    // reply is the result itself.
    std::thread display([&] { answer(0, "7"); });
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, -1), 7);
    display.join();
}

TEST_F(Waits, ACallbacksResultIsNotForAWait)
{
    CallbackLog events;
    const int txn = start(&events);
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, -1), -12); // at once, without waiting
    answer(0, "2");
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.events()[0].result, 2);
    // An id that no dialog has gets the same -12.
    EXPECT_EQ(uiInvokeWait(12345, values, 0), -12);
}

TEST_F(Waits, TheThreadContextTakesTheDialogsRecordsAlsoAfterATimeOut)
{
    const int txn = start();
    // Result -200 does not end the dialog: its records are kept with the transaction, which stays
    // pending, so the wait below still gives -13.
    answer(0, "{\"result\":-200,\"url\":\"warns.html\",\"error_list\":[{\"type\":5,\"name\":\"e\"}],"
              "\"statistics\":{\"html\":{\"s\":1}}}");
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, 0), -13);
    const ThreadContext* context = threadContext();
    EXPECT_EQ(context->script_error, "careful\n");
    ASSERT_EQ(context->errors.size(), 1u);
    EXPECT_EQ(context->errors[0].type, 5);
    EXPECT_EQ(context->statistics.html_s, 1);
    // the thread that started the dialog has its own context: the records reach the waiter's
    std::string seen;
    std::thread other([&] {
        Values v;
        // This wait times out as well, yet gets the records again: the first wait did not use them
        // up.
        uiInvokeWait(txn, v, 0);
        seen = threadContext()->script_error;
    });
    other.join();
    EXPECT_EQ(seen, "careful\n");
}

TEST_F(Waits, UiInvokeWaitsForTheDialogWithoutAPoll)
{
    Values values = {{"in", "a"}};
    int result = 0;
    // uiInvoke blocks until the reply, so it runs on its own thread; result and values may be read
    // only after the join.
    std::thread caller([&] { result = uiInvoke(0, 2, values, "<p>synchronous</p>", nullptr, nullptr); });
    answer(0, "{\"result\":3,\"value\":{\"in\":\"b\"}}");
    caller.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(values, (Values{{"in", "b"}}));
    EXPECT_EQ(sent().at(0)("value").dump(), "{\"in\":\"a\"}");
    // Display 1 does not exist, which gives -21.
    EXPECT_EQ(uiInvoke(1, 2, values, "<p>x</p>", nullptr, nullptr), -21);
}

std::atomic<int> gPolls{0};
// Returning false asks uiInvoke to stop. The counter's address doubles as the user pointer, to
// check that it is passed on unchanged.
bool stopAtOnce(void* user)
{
    ++gPolls;
    EXPECT_EQ(user, &gPolls);
    return false;
}

TEST_F(Waits, APollThatSaysStopCancelsTheDialogAfterOneStep)
{
    // With the fixture's 1 ms the cancel could give up with -13 before the answer arrives.
    seams::setCancelWaitMs(10000); // the display below ends the dialog when asked
    gPolls = 0;
    Values values;
    int result = 0;
    std::thread caller([&] { result = uiInvoke(0, 2, values, "<p>polled</p>", stopAtOnce, &gPolls); });
    // Taken before answering: an earlier answer could end the dialog before the poll stops it.
    const qortest::RecordingTransport::Request cancel = request(1);
    EXPECT_EQ(cancel.text, "{\"action\":\"cancel\",\"reg_id\":2}");
    // The dialog's own request is answered, not the cancel; that reply supplies the result and
    // values.
    answer(0, "{\"result\":-1,\"value\":{\"k\":\"v\"}}");
    caller.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(values, (Values{{"k", "v"}}));
    EXPECT_EQ(gPolls.load(), 1);
}

TEST_F(Waits, CancelsOfFinishedUnknownAndUnansweredDialogs)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    Values values = {{"stale", "1"}};
    // unknown: 0, nothing sent
    EXPECT_EQ(uiInvokeCancel(4242, values), 0);
    EXPECT_TRUE(values.empty());
    // finished: its result and values, nothing sent
    const int finished = start();
    answer(0, "{\"result\":6,\"value\":{\"a\":\"b\"}}");
    EXPECT_EQ(uiInvokeCancel(finished, values), 6);
    EXPECT_EQ(values, (Values{{"a", "b"}, {"in", "1"}}));
    EXPECT_EQ(sent().size(), 1u);
    // a display that does not end the dialog: -13, and the dialog stays pending
    uiSetRegionPath(0, "1/2");
    const int ignored = start(nullptr, 3);
    EXPECT_EQ(uiInvokeCancel(ignored, values), -13);
    EXPECT_EQ(sent().at(2).dump(), "{\"action\":\"cancel\",\"reg_id\":3,\"region_path\":\"1/2\"}");
    // The logged id is that of the cancel's own message, not of the dialog it ends.
    EXPECT_EQ(log.count("send break (req_id=" + std::to_string(request(2).messageId) + ")\n"), 1)
        << log.text();
    EXPECT_NE(UITransaction::find(ignored), nullptr);
    // the cancel cannot be sent: the transport's code
    transport_->failSends(true);
    EXPECT_EQ(uiInvokeCancel(ignored, values), -14);
    // When sending fails, the transport's code stands in the line in place of a message id.
    EXPECT_EQ(log.count("send break (req_id=-14)\n"), 1) << log.text();
    transport_->failSends(false);
}

TEST_F(Waits, ACancelOfADialogWithACallbackReturnsZero)
{
    CallbackLog events;
    const int txn = start(&events);
    Values values;
    // The cancel returns before the dialog has ended; the answer below still reaches the callback
    // with -1.
    EXPECT_EQ(uiInvokeCancel(txn, values), 0);
    EXPECT_EQ(sent().at(1)("action").getString(), "cancel");
    answer(0, "-1");
    ASSERT_TRUE(events.wait(1));
    EXPECT_EQ(events.events()[0].result, -1);
    const int done = start(&events);
    // Request 0 was the first dialog and 1 its cancel, so the second dialog is 2.
    answer(2, "5");
    ASSERT_TRUE(events.wait(2));
    EXPECT_EQ(uiInvokeCancel(done, values), 0); // finished or already gone: 0 either way
    // Still two dialogs and one cancel: nothing was sent for the finished one.
    EXPECT_EQ(sent().size(), 3u);
}

} // namespace
