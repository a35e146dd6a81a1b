// Dialogs from templates and page files, pages turned into HTML, and pages rendered to PNG, with
// the recording transport as the display.
#include "service/dialog_entry_points.h"

#include "service/dialog_fixture.h"
#include "service/display_properties.h"
#include "service/html_to_png.h"
#include "service/page_files.h"
#include "service/property_ids.h"
#include "service/test_seams.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "service/waits.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

using namespace qorgui;

namespace {

using Values = std::map<std::string, std::string>;

// A www tree of its own: K480 holds the templates and pages of these tests, default one page.
class EntryPoints : public qortest::DialogTest {
protected:
    EntryPoints()
    {
        // The inputs mix upper and lower case, quoted and bare attributes, an existing name and
        // action, and types that must be left alone. The menu insertion has nothing to insert and
        // leaves no text.
        tree_.write(
            "www/K480/input.tmpl",
            "<html><body><h1><?insert text?></h1>"
            "<input type=text name=old><INPUT TYPE='Number' action='return 5'><input type=TimeOut name=t>"
            "<input name=untyped><input type=idletimeout><input type=password>"
            "<?insert menu?></body></html>");
        tree_.write("www/K480/greeting.tmpl", "<p><?insert text?> <?var who?></p>");
        tree_.write("www/K480/page.html",
                    "<html><head><title>t</title></head><body><p>page <?var v?></p></body></html>");
        // The exit stands in the middle of the body, after some output has been produced.
        tree_.write("www/K480/ends.html",
                    "<html><head><title>h</title></head><body>x<?exit return 0?></body></html>");
        tree_.write("www/K480/returns.html", "<p><?exit return 9?></p>");
        tree_.write("www/K480/fails.html", "<p><?fail broken?></p>");
        tree_.write("www/K480/odd.html", "<p><?exit odd?></p>");
        tree_.write("www/K480/loads.html", "<p><?exit load sub/target.html?></p>");
        tree_.write("www/K480/sub/target.html", "<p>target</p>");
        // Loads itself without end unless the caller limits the chain.
        tree_.write("www/K480/self.html", "<p><?exit load self.html?></p>");
        tree_.write("www/default/only.html", "<p>default only</p>");
        root_ = tree_.path();
    }
    qortest::TempDir tree_;
};

// Text, number and password inputs are renamed in0, in1, in2 in document order, even over an
// existing name such as "old". An input without an action gets 'return 0', while 'return 5' stays.
// The timeout, idletimeout and untyped inputs keep their names and take no number, so the password
// is in2 and not in5.
TEST_F(EntryPoints, AnInputFormNamesItsInputsInOrder)
{
    const int txn = uiInputAsync(0, 2, "input", {"a", "b"}, "Title", nullptr, nullptr);
    ASSERT_GE(txn, 0);
    const qoripc::JSObject form = sent().at(0);
    EXPECT_EQ(form("text").getString(), "<html><body><h1>Title</h1>"
                                        "<input action='return 0' name='in0' type='text'>"
                                        "<INPUT action='return 5' name='in1' type='Number'>"
                                        "<input name='t' type='TimeOut'>"
                                        "<input name='untyped'>"
                                        "<input type='idletimeout'>"
                                        "<input action='return 0' name='in2' type='password'>"
                                        "</body></html>");
    // Values pair with the generated names by position. Two values for three inputs leave in2
    // without an entry.
    EXPECT_EQ(form("value").dump(), R"({"in0":"a","in1":"b"})");
    EXPECT_EQ(form("basedir").getString(), resource_);
    EXPECT_FALSE(form.exists("head"));
    EXPECT_EQ(uiInputAsync(1, 2, "input", {}, "", nullptr, nullptr), -21);
    int missing = 0;
    // The call blocks on the reply to its notice, so it needs a thread of its own while this one
    // answers. The form was request 0, which makes the notice request 1. join() comes before
    // missing is read, so the two threads do not race on it.
    std::thread caller([&] { missing = uiInputAsync(0, 2, "missing", {}, "", nullptr, nullptr); });
    answer(1, "0"); // the not-found notice
    caller.join();
    EXPECT_EQ(missing, -6);
}

TEST_F(EntryPoints, TemplateDialogsAsyncAndWaited)
{
    // "Hello" replaces the text insertion and the value of "who" replaces the variable; the values
    // also travel with the request.
    const int txn = uiInvokeTemplateAsync(0, 3, {{"who", "you"}}, "greeting", "Hello", nullptr, nullptr);
    ASSERT_GE(txn, 0);
    EXPECT_EQ(sent().at(0)("text").getString(), "<p>Hello you</p>");
    EXPECT_EQ(sent().at(0)("value").dump(), R"({"who":"you"})");

    int result = 0;
    std::thread caller([&] { result = uiInvokeTemplate(0, 3, "greeting", "Hi", nullptr, 0); });
    // Indexes count the requests since the test began: 0 was the asynchronous dialog, 1 is this
    // one. The waited call returns the "result" of the reply, here 2.
    answer(1, "{\"result\":2,\"value\":{\"x\":\"y\"}}");
    caller.join();
    EXPECT_EQ(result, 2);
    // No values were passed, so the key is absent rather than an empty object.
    EXPECT_FALSE(sent().at(1).exists("value"));
    std::thread missing([&] { result = uiInvokeTemplate(0, 3, "missing", "", nullptr, 0); });
    answer(2, "0"); // the not-found notice
    missing.join();
    EXPECT_EQ(result, -6);
    // A single pause, from the missing template; the two dialogs that were found did not pause.
    EXPECT_EQ(pauses(), std::vector<int>{5000});
}

// Atomic because the callback may run on the thread that waits for the dialog while the test reads
// it from its own.
std::atomic<int> gPollData{0};
// Returning 0 ends the wait, upon which the dialog is cancelled.
int stopPolling(int data)
{
    gPollData = data;
    return 0;
}

TEST_F(EntryPoints, ATemplateDialogsPollCancelsItAfterOneStep)
{
    // Leaves ample time for the reply given below to arrive after the cancel request.
    seams::setCancelWaitMs(10000);
    int result = 0;
    std::thread caller([&] { result = uiInvokeTemplate(0, 6, "greeting", "Hi", stopPolling, 77); });
    // Request 0 is the dialog and request 1 the cancel, which names the same region, 6.
    EXPECT_EQ(request(1).text, "{\"action\":\"cancel\",\"reg_id\":6}");
    // Answers the dialog, not the cancel; its -1 is what the waiting call returns.
    answer(0, "-1");
    caller.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(gPollData.load(), 77);
}

TEST_F(EntryPoints, PagesFromEitherDirectoryAndTheRestrictedDirectory)
{
    int txn = uiInvokeURLAsync(0, 1, {{"v", "1"}}, "page.html", nullptr, nullptr);
    ASSERT_GE(txn, 0);
    // The page is split: what stands inside body goes to "text", what stands inside head goes to
    // "head", both without their enclosing tags.
    EXPECT_EQ(sent().at(0)("text").getString(), "<p>page 1</p>");
    EXPECT_EQ(sent().at(0)("head").getString(), "<title>t</title>");
    txn = uiInvokeURLAsync(0, 1, {}, "only.html", nullptr, nullptr); // only in the default directory
    ASSERT_GE(txn, 0);
    // The base directory is the one in which the page was found, so relative links resolve beside
    // it.
    EXPECT_EQ(sent().at(1)("basedir").getString(), default_);
    EXPECT_EQ(uiInvokeURLAsync(0, 1, {}, "", nullptr, nullptr), -6);
    EXPECT_EQ(uiInvokeURLAsync(2, 1, {}, "page.html", nullptr, nullptr), -21);

    qortest::LogCapture log(tree_.path() + "/log.txt");
    // Set after the calls above, which load pages from both directories.
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_RESTRICT2DIR, default_), 0);
    EXPECT_EQ(uiInvokeURLAsync(0, 1, {}, "only.html", nullptr, nullptr),
              -7); // the resource candidate decides
    EXPECT_EQ(log.count("No permission to load URL " + resource_ + "/only.html"), 1) << log.text();
    // The two requests come from the pages that loaded; the calls that gave -6, -21 and -7 sent
    // nothing.
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(EntryPoints, APageInNeitherDirectoryIsAnnouncedThenPaused)
{
    int result = 0;
    std::thread caller([&] {
        qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
        result = uiInvokeURLAsync(0, 4, {}, "gone.html", nullptr, nullptr);
    });
    const qortest::RecordingTransport::Request notice = request(0);
    EXPECT_NE(notice.text.find("\"text\":\"gone.html not found in " + resource_ + "\""), std::string::npos)
        << notice.text;
    // Checked before the notice is answered, which proves that the pause follows the reply and
    // does not run beside it.
    EXPECT_TRUE(pauses().empty());
    answer(0, "0");
    caller.join();
    // A missing page gives -17, where a missing template gives -6.
    EXPECT_EQ(result, -17);
    EXPECT_EQ(pauses(), std::vector<int>{5000});
}

TEST_F(EntryPoints, UrlToHtmlGivesTheProcessedBodyOnly)
{
    std::string html;
    EXPECT_EQ(uiURL2HTML(0, {{"v", "2"}}, "page.html", html), 0);
    // The title is gone: unlike a dialog request, this result has no place for the head.
    EXPECT_EQ(html, "<p>page 2</p>");
    EXPECT_EQ(uiURL2HTML(0, {}, default_ + "/only.html", html), 0); // absolute: as it is
    EXPECT_EQ(html, "<p>default only</p>");
    EXPECT_EQ(uiURL2HTML(0, {}, "only.html", html), 0);
    // Text left from before, to show that a new conversion does not append to it.
    threadContext()->script_error = "before:";
    EXPECT_EQ(uiURL2HTML(0, {}, "returns.html", html), -16);
    EXPECT_EQ(threadContext()->script_error, "return 9"); // the processor cleared it; the exit appended
    // A failing script and a "return" both give -16; script_error tells them apart.
    EXPECT_EQ(uiURL2HTML(0, {}, "fails.html", html), -16);
    EXPECT_EQ(threadContext()->script_error, "broken\n");
    EXPECT_EQ(uiURL2HTML(0, {}, "gone.html", html), -17);
    EXPECT_EQ(uiURL2HTML(0, {}, "/gone/abs.html", html), -17);
    // Missing pages are reported here through the result alone, without the notice a dialog sends.
    EXPECT_TRUE(sent().empty());
}

TEST_F(EntryPoints, PngFromTheDisplaysReplyAndItsFailures)
{
    struct Case {
        std::string reply;
        int result;
        std::string bytes;
    };
    // Twelve base64 characters with one "=" decode to 8 bytes, the PNG signature. An image that is
    // missing, not a string or empty gives -10, while a result other than 0 in the reply is
    // returned as it is. The signature holds no zero byte, so the literal fills the std::string
    // completely.
    const Case cases[] = {
        {R"({"result":0,"image":"iVBORw0KGgo="})", 0, "\x89PNG\r\n\x1a\n"},
        {R"({"result":0,"image":"iVBO\nRw0K Ggo="})", 0,
         "\x89PNG\r\n\x1a\n"}, // outside the alphabet: skipped
        {R"({"result":0})", -10, ""},
        {R"({"result":0,"image":5})", -10, ""},
        {R"({"result":0,"image":""})", -10, ""},
        {R"({"result":-6})", -6, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starts with old bytes, so the failing cases show that the vector is emptied and not
        // merely left alone.
        std::vector<unsigned char> png = {1, 2, 3};
        int result = 1;
        std::thread caller([&] { result = uiURL2PNGData(png, 20, 10, {{"v", "3"}}, "page.html"); });
        // Each pass makes exactly one request, so the case index is also the request index.
        answer(i, cases[i].reply);
        caller.join();
        EXPECT_EQ(result, cases[i].result) << i;
        EXPECT_EQ(std::string(png.begin(), png.end()), cases[i].bytes) << i;
    }
    const qoripc::JSObject request = sent().at(0);
    EXPECT_EQ(request("action").getString(), "html2png");
    EXPECT_EQ(request("width").getInt(), 20);
    EXPECT_EQ(request("height").getInt(), 10);
    EXPECT_EQ(request("text").getString(), "<p>page 3</p>");
    EXPECT_EQ(request("head").getString(), "<title>t</title>");
    EXPECT_EQ(request("value").dump(), R"({"v":"3"})");
    // The picture belongs to no region, so none is named.
    EXPECT_FALSE(request.exists("reg_id"));
}

TEST_F(EntryPoints, PngOfPagesThatEndOrLoadOthers)
{
    qortest::LogCapture log(tree_.path() + "/log.txt");
    std::vector<unsigned char> png;
    // nothing read, nothing sent
    EXPECT_EQ(uiURL2PNGData(png, 0, 10, {}, "gone.html"), -6);
    EXPECT_EQ(uiURL2PNGData(png, 10, -1, {}, "gone.html"), -6);
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, ""), -6);
    // The page does not exist, and looking for it would have left its name in the log. A count of
    // 0 shows that the sizes are checked first.
    EXPECT_EQ(log.count("gone.html"), 0) << log.text();
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "ends.html"), 0); // "return 0"
    // The number after "return" becomes the result of the call itself, and no picture is
    // requested.
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "returns.html"), 9);
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "fails.html"), -16);
    // An exit that is neither "return" nor "load" counts as a script error.
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "odd.html"), -16);
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "gone.html"), -17);
    EXPECT_EQ(log.count("uiURL2PNGData(): html2png() failed with 9\n"), 1) << log.text();
    EXPECT_TRUE(sent().empty());
    // a page that loads itself stops
    EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "self.html"), -16);
    // The chain may hold 10 pages, and a page counts again each time it is loaded.
    EXPECT_EQ(
        log.count("html2png(): 10 pages loaded one another, stopped before " + resource_ + "/self.html\n"), 1)
        << log.text();
    // "load" resolves against the directory of the page that loads
    std::thread caller([&] { EXPECT_EQ(uiURL2PNGData(png, 10, 10, {}, "loads.html"), 0); });
    // The base directory follows the loaded page into "sub" instead of staying with loads.html.
    EXPECT_NE(request(0).text.find("\"basedir\":\"" + resource_ + "/sub\""), std::string::npos)
        << request(0).text;
    EXPECT_NE(request(0).text.find("<p>target</p>"), std::string::npos) << request(0).text;
    // "AAEC" stands for the 6-bit values 0, 0, 4, 2, which make up the bytes 0, 1, 2.
    answer(0, R"({"result":0,"image":"AAEC"})");
    caller.join();
    EXPECT_EQ(png, (std::vector<unsigned char>{0, 1, 2}));
}

} // namespace
