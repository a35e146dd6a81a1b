// Dialog requests: the script pass over head and body, exit texts answered locally, the "form"
// request, the start and continuation of transactions, and the blocking requests.
#include "service/dialog_requests.h"

#include "service/dialog_entry_points.h"
#include "service/dialog_fixture.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/shortcut_replies.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "service/waits.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace qorgui;

namespace {

using DialogRequests = qortest::DialogTest;

TEST_F(DialogRequests, ExitTextsAreAnsweredWithoutAMessageToTheDisplay)
{
    struct Case {
        std::string text;
        int result;        // the wait's result, or uiInvokeAsync's code when negative
        std::string error; // the thread's script error text after a -16
    };
    // The number after "return" is read from its leading digits, so "12abc" gives 12 and "abc"
    // gives 0, while a missing number, a second word or an unknown verb is an invalid exit code.
    // Those rows, and the failing handler, end in -16.
    const Case cases[] = {
        {"<?exit return 7?>", 7, ""},
        {"<?exit return -1?>", -1, ""},
        {"<?exit return 12abc?>", 12, ""},
        {"<?exit return abc?>", 0, ""},
        {"<?exit   return \t 3 ?>", 3, ""},
        {"<?exit return?>", -16, "invalid exit code"},
        {"<?exit return 1 2?>", -16, "invalid exit code"},
        {"<?exit jump 1?>", -16, "invalid exit code"},
        {"<?fail oops?>", -16, "oops\n"},
    };
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The old text shows that each call starts with an empty error: it must be gone after a
        // success and must not precede the new text after a failure.
        threadContext()->script_error = "stale";
        const int txn = uiInvokeAsync(0, 1, {}, "<p>before</p>" + c.text + "<p>after</p>", nullptr, nullptr);
        const std::string& error = threadContext()->script_error;
        if (c.result == -16) {
            EXPECT_EQ(txn, -16) << i;
            EXPECT_EQ(error, c.error) << i; // appended without a separator
            // With -16 there is no transaction to wait for, so the remaining checks do not apply.
            continue;
        }
        ASSERT_GE(txn, 0) << i;
        EXPECT_EQ(error, "") << i;
        qoripc::JSObject reply;
        std::map<std::string, std::string> values;
        // The reply was produced locally, so the wait finishes although nobody answers on the
        // transport.
        EXPECT_EQ(waitResult(txn, reply, values, -1), c.result) << i;
        EXPECT_EQ(reply.dump(), "{\"result\":" + std::to_string(c.result) + "}") << i;
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(log.count("recv message (req_id=shortcut): {\"result\":7}\n"), 1) << log.text();
    // Three invalid exit codes and one failing handler make four lines.
    EXPECT_EQ(log.count("invokeAsync(): script error => "), 4) << log.text();
    // The error text already ends in a newline and the log line adds its own, hence two.
    EXPECT_EQ(log.count("invokeAsync(): script error => oops\n\n"), 1) << log.text();
}

TEST_F(DialogRequests, ALoadExitLoadsThePageBesideTheDialog)
{
    qortest::CallbackLog events;
    const int txn =
        uiInvokeAsync(0, 2, {{"a", "A"}}, "<?exit load next.html?>", qortest::CallbackLog::callback, &events);
    ASSERT_GE(txn, 0);
    const qoripc::JSObject next = [&] {
        // Waits until the request has been recorded; without it, sent()[0] could index an empty
        // vector.
        request(0);
        return sent()[0];
    }();
    EXPECT_EQ(next("text").getString(), "<p>next A</p>");
    EXPECT_EQ(next("head").getString(), "<meta name=\"next\">");
    EXPECT_EQ(next("basedir").getString(), resource_);
    EXPECT_EQ(next("reg_id").getInt(), 2);
    answer(0, "{\"result\":1}");
    // Both events are awaited before they are read, because callbacks need not have run by the
    // time answer() returns.
    ASSERT_TRUE(events.wait(2));
    EXPECT_EQ(events.types(), "LOAD,RESULT");
    EXPECT_EQ(events.events()[0].url, "next.html");
    EXPECT_EQ(events.events()[1].result, 1);
    // The result carries the id returned at the start: loading the page continues the same
    // transaction.
    EXPECT_EQ(events.events()[1].txnId, txn);
}

TEST_F(DialogRequests, TheFormRequestCarriesHeadBodyAndValues)
{
    struct Case {
        std::string text;
        std::map<std::string, std::string> values;
        std::string head; // "-" for no "head" member
        std::string body;
        std::string value; // the "value" member's JSON, "-" for none
    };
    // A body tag with attributes becomes a div that keeps them, while a bare body tag is dropped
    // and only its content is sent. In the last row there is a head but no body, so the whole text
    // is sent as it stands and no "head" member appears. Empty values leave out the "value"
    // member.
    const Case cases[] = {
        {"<html><head><title>t</title></head><body class='c' id=x><p>b</p></body></html>",
         {{"k", "v"}},
         "<title>t</title>",
         "<div class='c' id=x><p>b</p></div>",
         "{\"k\":\"v\"}"},
        {"<html><head><title>t</title></head><body><p>b</p></body></html>",
         {},
         "<title>t</title>",
         "<p>b</p>",
         "-"},
        // no body element: the whole text, no head
        {"<p>plain <?var k?></p>", {{"k", "v"}}, "-", "<p>plain v</p>", "{\"k\":\"v\"}"},
        {"<html><head><title>t</title></head></html>",
         {},
         "-",
         "<html><head><title>t</title></head></html>",
         "-"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_GE(uiInvokeAsync(3, c.values, c.text, nullptr, nullptr), 0) << i;
        // Each row sends exactly one request, so the row number is also the request's index; at()
        // throws if a request is missing.
        const qoripc::JSObject form = sent().at(i);
        EXPECT_EQ(form("action").getString(), "form") << i;
        EXPECT_EQ(form.exists("head") ? form("head").getString() : "-", c.head) << i;
        EXPECT_EQ(form("text").getString(), c.body) << i;
        EXPECT_EQ(form.exists("value") ? form("value").dump() : "-", c.value) << i;
        EXPECT_EQ(form("reg_id").getInt(), 3) << i;
        EXPECT_EQ(form("basedir").getString(), resource_) << i;
        EXPECT_EQ(form("decimal_separator").getString(), ".") << i; // the K480 gui.ini's
    }
}

TEST_F(DialogRequests, AHeadThatEndsTheDialogLeavesTheBodyUnprocessed)
{
    // The body holds a failing instruction as a trap: had it been processed, the call would have
    // returned -16 with an error text instead of a transaction that ends with 4.
    const int txn =
        uiInvokeAsync(0, 1, {}, "<html><head><?exit return 4?></head><body><?fail body ran?></body></html>",
                      nullptr, nullptr);
    ASSERT_GE(txn, 0);
    std::map<std::string, std::string> values;
    EXPECT_EQ(uiInvokeWait(txn, values, -1), 4);
    EXPECT_EQ(threadContext()->script_error, "");
    EXPECT_TRUE(sent().empty());
}

TEST_F(DialogRequests, DisplaysOutOfRangeAndFailedSends)
{
    // Display 0 is the one in range here; both neighbours, 1 and -1, are refused.
    EXPECT_EQ(uiInvokeAsync(1, 0, {}, "<p>x</p>", nullptr, nullptr), -21);
    EXPECT_EQ(uiInvokeAsync(-1, 0, {}, "<p>x</p>", nullptr, nullptr), -21);
    EXPECT_EQ(uiDisplay(1, 0, "<p>x</p>"), -21);
    transport_->failSends(true);
    EXPECT_EQ(uiInvokeAsync(0, {}, "<p>x</p>", nullptr, nullptr), -14);
    // Starts with a value so that the null afterwards proves a failed send resets the reply.
    qoripc::JSObject reply("stale");
    EXPECT_EQ(requestAction(0, reply, "info"), -14);
    EXPECT_EQ(reply.getKind(), qoripc::JSObject::kNull);
    transport_->failSends(false);
    EXPECT_TRUE(sent().empty());
    // the failed first sends took their transactions with them
    EXPECT_TRUE(pendingMessageIds(-1).empty());
    EXPECT_EQ(UITransaction::find(0), nullptr);
}

TEST_F(DialogRequests, ContinuingOrAnsweringAnUnlistedTransactionSendsNothing)
{
    // The request is complete apart from its transaction, so -12 can only come from the unknown id
    // 12345.
    qoripc::JSObject request;
    request("action") = "form";
    request("basedir") = resource_;
    EXPECT_EQ(continueTransaction(12345, request), -12);
    EXPECT_EQ(shortcutReplyOn(12345, request, qoripc::JSObject(0)), -12);
    EXPECT_TRUE(sent().empty());
}

TEST_F(DialogRequests, BlockingRequestsReturnTheReplyAndItsResult)
{
    qoripc::JSObject reply;
    int result = 0;
    // The call blocks until its reply arrives, so it runs on a thread of its own while this one
    // answers. The result is read only after the join, which also makes that access free of races.
    std::thread caller([&] { result = requestAction(0, reply, "info"); });
    answer(0, "{\"result\":3,\"model\":\"X\"}");
    caller.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(reply("model").getString(), "X");
    EXPECT_EQ(sent().at(0).dump(), "{\"action\":\"info\"}");

    qoripc::JSObject layout;
    layout("action") = "layout";
    std::thread waiter([&] { result = requestWait(0, layout, nullptr); });
    // A bare number is a valid reply and is itself the result; the null reply pointer means the
    // caller wants nothing else.
    answer(1, "-6");
    waiter.join();
    EXPECT_EQ(result, -6);

    // no properties: a -200 ends the request
    std::thread loader([&] { result = requestWait(0, layout, &reply); });
    // Index 2, as the two earlier requests of this test are still counted.
    answer(2, "{\"result\":-200,\"url\":\"next.html\"}");
    loader.join();
    // The -200 comes back to the caller together with its url, and the count below confirms that
    // no page was loaded and sent in response.
    EXPECT_EQ(result, -200);
    EXPECT_EQ(reply("url").getString(), "next.html");
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(DialogRequests, UiDisplayShowsATextAndWaitsForItsEnd)
{
    int result = 0;
    // uiDisplay returns only when the dialog has ended, so the answer has to come from this
    // thread.
    std::thread caller([&] { result = uiDisplay(0, 5, "<p>hello</p>"); });
    answer(0, "{\"result\":2,\"value\":{\"x\":\"1\"}}");
    caller.join();
    EXPECT_EQ(result, 2);
    const qoripc::JSObject form = sent().at(0);
    EXPECT_EQ(form("text").getString(), "<p>hello</p>");
    EXPECT_EQ(form("reg_id").getInt(), 5);
    // uiDisplay takes no values, so the form has no such member, even though the reply brings one.
    EXPECT_FALSE(form.exists("value"));
}

} // namespace
