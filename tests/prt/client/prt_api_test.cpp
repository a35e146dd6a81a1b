// The print library of the terminal build: start-up, settings, jobs as the printer server receives
// them, asynchronous completion and the receipt HTML. Each case runs in a process of its own: the
// start-up and the process-wide settings happen once per process.
#include "ipc/json.h"
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/lp_remote.h"
#include "prt/client/printer_context.h"
#include "prt/client/prt.h"
#include "service/test_seams.h"
#include "support/log_capture.h"
#include "support/loopback_socket.h"
#include "template/ext_context.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

using qortest::FakePrinter;

namespace {

class PrtApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The start-up is forgotten here and runs again at the case's first call into the library.
        // Variables and the working directory that a case sets before that call therefore take
        // effect.
        qortest::freshPrinterClient();
        ::unsetenv("LPD");
        ::unsetenv("RUZERU_APPNAME");
    }

    // A printer nobody answers: connecting fails at once, the pauses are only counted.
    void refusePrinter()
    {
        // The client adds the base port to the number after the ':', so it is subtracted here to
        // arrive at the refusing port.
        qortest::setPrinter("127.0.0.1:" + std::to_string(refusing_.port() - qorprt::kPrinterBasePort));
    }
    // The receipt fixtures as resource directory, the test printer server as printer.
    std::unique_ptr<FakePrinter> fixturesAndPrinter(const std::string& scenario = std::string())
    {
        auto fake = FakePrinter::onUnixPath(scenario);
        qortest::setPrinter(fake->lpd());
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns the server.
        EXPECT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);
        return fake;
    }

    qortest::TempDir dir_;
    qortest::PauseCounter pauses_;
    qortest::LoopbackSocket refusing_{qortest::LoopbackSocket::kNotListening};
};

// With no www folder present, the start-up takes the resource folder, and the settings of the
// prt.ini in its print folder apply from the first call on.
TEST_F(PrtApiTest, StartupFindsTheResourceFolderWithoutWww)
{
    dir_.write("resource/print/prt.ini", "[font]\nname=mono\n");
    // The start-up builds its paths from the working directory, so this must come before the first
    // property is read. As a local object it also changes back before the fixture's dir_ is
    // destroyed.
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    // The first property read below runs the start-up, so a capture opened after it would miss the
    // banner.
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    EXPECT_EQ(qortest::stringProperty(0), dir_.path() + "/resource/print");
    EXPECT_EQ(qortest::stringProperty(4), dir_.path() + "/resource/print/prt.ini");
    EXPECT_EQ(qortest::stringProperty(2), "mono");
    const std::string text = log.text();
    EXPECT_EQ(log.count("|**** Startup: libqorprt 2.20.1 "), 1) << text;
    EXPECT_EQ(text.find("$VER"), std::string::npos) << text;
    EXPECT_EQ(log.count("|PRTCL:info|"), 1) << text; // the banner, on the client's channel
    EXPECT_EQ(text.find("does not exist"), std::string::npos) << text;
    // rfind() with position 0 matches only at the beginning: the version text starts with the
    // "$VER" mark that the log line leaves out.
    EXPECT_EQ(std::string(qorprt::prtVersionText()).rfind("$VER libqorprt 2.20.1 ", 0), 0u);
    qortest::stringProperty(1); // start-up only once
    EXPECT_EQ(log.count("**** Startup"), 1);
}

TEST_F(PrtApiTest, StartupJoinsTheApplicationName)
{
    // Both folders exist, so the result shows that the application name is put into the path and
    // not merely tried when the plain folder is missing.
    dir_.write("resource/shop/print/prt.ini", "");
    dir_.write("resource/print/prt.ini", "");
    ::setenv("RUZERU_APPNAME", "shop", 1);
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(qortest::stringProperty(0), dir_.path() + "/resource/shop/print");
}

TEST_F(PrtApiTest, StartupPrefersWwwAndWarnsWhenThePrintFolderIsMissing)
{
    // Writing the file creates www without a print folder. That www exists is enough for the
    // choice: the start-up does not turn to resource, although its print folder is there, but
    // warns about the missing one.
    dir_.write("www/readme.txt", "");
    dir_.write("resource/print/prt.ini", "");
    ::setenv("RUZERU_APPNAME", "", 1); // empty: not joined
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    EXPECT_EQ(qortest::stringProperty(0), dir_.path() + "/www/print");
    EXPECT_EQ(log.count("|PRTCL:warning|Resource directory does not exist: " + dir_.path() + "/www/print\n"),
              1)
        << log.text();
    // no prt.ini: the defaults
    EXPECT_EQ(qortest::stringProperty(2), "dejavu sans");
    EXPECT_EQ(qortest::stringProperty(3), "");
}

TEST_F(PrtApiTest, NeitherFolderMeansWww)
{
    // The temporary directory has neither www nor resource. The path is still set, so later calls
    // have a resource directory to join names with, even though it does not exist.
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(qortest::stringProperty(0), dir_.path() + "/www/print");
}

TEST_F(PrtApiTest, PrtIniSettings)
{
    // Relative style sheet names of the cases are joined with this directory.
    ASSERT_EQ(qorprt::prtSetPropertyString(0, dir_.path().c_str()), 0);
    struct Case {
        const char* ini; // null: no file
        std::string font;
        int size;
        std::string css;
    };
    // A size is read from its leading digits, so "12px" gives 12, and a number too large for int
    // stops at 2147483647. Zero, a negative number or no number gives the default 24, and an empty
    // name the default font. "sub/../p.css" is shortened as text: there is no folder sub here.
    const Case cases[] = {
        {"[font]\nname=mono\nsize=18\n[stylesheet]\ncss=receipt.css\n", "mono", 18,
         dir_.path() + "/receipt.css"},
        {"[font]\nsize=0\n", "dejavu sans", 24, ""},
        {"[font]\nname=\nsize=-5\n", "dejavu sans", 24, ""},
        {"[font]\nsize=abc\n", "dejavu sans", 24, ""},
        {"[font]\nsize=12px\n", "dejavu sans", 12, ""},
        {"[font]\nsize=99999999999\n", "dejavu sans", 2147483647, ""},
        {"[stylesheet]\ncss=/abs/print.css\n", "dejavu sans", 24, "/abs/print.css"},
        {"[stylesheet]\ncss=sub/../p.css\n", "dejavu sans", 24, dir_.path() + "/p.css"},
        {"[FONT]\nname=mono\n", "dejavu sans", 24, ""}, // section names are case-sensitive
        {nullptr, "dejavu sans", 24, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case has a file name of its own. The last one names prt9.ini, which is not written,
        // so it shows what a missing file gives.
        const std::string path = dir_.path() + "/prt" + std::to_string(i) + ".ini";
        if (cases[i].ini)
            dir_.write("prt" + std::to_string(i) + ".ini", cases[i].ini);
        // Setting property 4 reads the file, so it must be written before. Settings the new file
        // does not have return to their defaults: case 1 gives "dejavu sans" and not the "mono" of
        // case 0.
        ASSERT_EQ(qorprt::prtSetPropertyString(4, path.c_str()), 0) << "case " << i;
        EXPECT_EQ(qortest::stringProperty(4), path) << "case " << i;
        EXPECT_EQ(qortest::stringProperty(2), cases[i].font) << "case " << i;
        int size = 0;
        EXPECT_EQ(qorprt::prtGetPropertyInt(5, &size), 0) << "case " << i;
        EXPECT_EQ(size, cases[i].size) << "case " << i;
        EXPECT_EQ(qortest::stringProperty(3), cases[i].css) << "case " << i;
    }
}

TEST_F(PrtApiTest, PropertiesWithoutThePrinter)
{
    // The server answers nothing in this case. It is there so that the count at the end can show
    // that no request reached it.
    auto fake = FakePrinter::onUnixPath();
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    struct IntCase {
        unsigned id;
        int result;
        int value; // 77: untouched
    };
    // Properties 4 to 6 have values in the client itself. An unknown id gives -21 and leaves the
    // caller's value alone.
    const IntCase ints[] = {{4, 0, 128}, {5, 0, 24}, {6, 0, 0}, {7, -21, 77}, {1000, -21, 77}};
    for (size_t i = 0; i < std::size(ints); ++i) {
        int value = 77;
        EXPECT_EQ(qorprt::prtGetPropertyInt(ints[i].id, &value), ints[i].result) << "case " << i;
        EXPECT_EQ(value, ints[i].value) << "case " << i;
    }
    // Property 3 would be asked of the printer, but a null destination is refused before any
    // request is sent.
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, nullptr), -21);

    struct SetCase {
        unsigned id;
        const char* value;
        int result;
        unsigned readId;
        std::string want;
    };
    const std::string resources = dir_.path() + "/res";
    // The rows build on each other. "a.css" is joined with the directory that row 0 set, and the
    // rows that fail with -21 read back the value of an earlier row to show that it was kept. An
    // empty style sheet name stays empty and is not joined.
    const SetCase sets[] = {
        {0, "res", 0, 0, resources},               // against the current directory
        {1, "receipts/", 0, 1, "receipts/"},       // URL prefix
        {2, "dejavu serif", 0, 2, "dejavu serif"}, // default font
        {3, "a.css", 0, 3, resources + "/a.css"},  // against the resource directory
        {3, "/etc/b.css", 0, 3, "/etc/b.css"},
        {3, "", 0, 3, ""},
        {5, "/apps/shop", 0, 5, "/apps/shop"},
        {6, "usb0", 0, 6, "usb0"},
        {7, "x", -21, 6, "usb0"},
        {2, nullptr, -21, 2, "dejavu serif"},
        {0, nullptr, -21, 0, resources},
    };
    for (size_t i = 0; i < std::size(sets); ++i) {
        EXPECT_EQ(qorprt::prtSetPropertyString(sets[i].id, sets[i].value), sets[i].result) << "case " << i;
        EXPECT_EQ(qortest::stringProperty(sets[i].readId), sets[i].want) << "case " << i;
    }
    std::string value = "kept";
    EXPECT_EQ(qorprt::prtGetPropertyString(7, value), -21);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(fake->records().size(), 0u); // none of these asked the printer
}

TEST_F(PrtApiTest, AFileJobAsThePrinterReceivesIt)
{
    auto fake = fixturesAndPrinter();
    ASSERT_TRUE(fake->ready());
    const std::string resources = qortest::printFixtures();
    // The last argument 1 asks for landscape. This job goes out before the application directory
    // and the device are set, so its record shows that unset ones are left out instead of being
    // sent empty.
    EXPECT_EQ(qorprt::prtPrintURL({{"amount", "5.00"}, {"shop", "Corner"}}, "receipt.html", 1), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(5, "/apps/shop"), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(6, "usb0"), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(1, "sub/"), 0);
    EXPECT_EQ(qorprt::prtPrintURL({}, "FILE://slip.html", 0), 0);
    ASSERT_TRUE(fake->waitForRecords(2));
    // Each print call returns after its reply, so the records stand in the order of the calls.
    const auto records = fake->records();

    const qoripc::JSObject first = qortest::parsedJson(records[0].payload);
    EXPECT_EQ(first("action").getString(), "print");
    // the body's attributes survive on a div; the head goes unexpanded
    EXPECT_EQ(
        first("text").getString(),
        "<div class=\"receipt\" style=\"width:100%\">\n<p>Total 5.00</p>\n<img src=\"logo.png\">\n</div>");
    EXPECT_EQ(first("head").getString(), "<title><?var shop?></title>");
    EXPECT_EQ(first("basedir").getString(), resources);
    EXPECT_EQ(first("css").getString(), resources + "/print.css"); // from prt.ini
    EXPECT_EQ(first("default_font").getString(), "dejavu serif");
    EXPECT_EQ(first("default_font_size").getInt(), 20);
    EXPECT_EQ(first("contrast").getInt(), 128);
    EXPECT_EQ(first("mode").getInt(), 0);
    EXPECT_TRUE(first("landscape").getBool());
    EXPECT_FALSE(first.exists("appdir"));
    EXPECT_FALSE(first.exists("device"));

    // the URL prefix and "file://" in any case; the include runs against the receipt's folder
    const qoripc::JSObject second = qortest::parsedJson(records[1].payload);
    EXPECT_EQ(second("text").getString(), "<p>slip part</p>\n");
    EXPECT_FALSE(second.exists("head"));
    EXPECT_FALSE(second.exists("landscape"));
    EXPECT_EQ(second("basedir").getString(), resources + "/sub");
    EXPECT_EQ(second("appdir").getString(), "/apps/shop");
    EXPECT_EQ(second("device").getString(), "usb0");
}

TEST_F(PrtApiTest, ATextJobHasTheResourceFolderAsBaseAndNoStyleSheetWithoutOne)
{
    auto fake = FakePrinter::onUnixPath();
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    // The file names no style sheet, so the job has no "css" member at all. Its size of 0 is not
    // used, and the job carries the default 24.
    dir_.write("print/prt.ini", "[font]\nsize=0\n");
    ASSERT_EQ(qorprt::prtSetPropertyString(0, (dir_.path() + "/print").c_str()), 0);
    // A text has no folder of its own, so its "basedir" is the resource directory.
    EXPECT_EQ(qorprt::prtPrintHTML({{"name", "Ann"}}, "<p>Thank you, <?var name?></p>", 0), 0);
    ASSERT_TRUE(fake->waitForRecords(1));
    const qoripc::JSObject job = qortest::parsedJson(fake->records()[0].payload);
    EXPECT_EQ(job("text").getString(), "<p>Thank you, Ann</p>");
    EXPECT_EQ(job("basedir").getString(), dir_.path() + "/print");
    EXPECT_EQ(job("default_font").getString(), "dejavu sans");
    EXPECT_EQ(job("default_font_size").getInt(), 24);
    EXPECT_FALSE(job.exists("css"));
}

// Failures that come before anything is sent must not leave a job in progress. Each gives its own
// code: -23 for a file that is not found, -21 for an invalid URL, -9 for a template that fails.
TEST_F(PrtApiTest, MissingFileInvalidURLAndFailedTemplateLeaveThePrinterFree)
{
    auto fake = fixturesAndPrinter();
    ASSERT_TRUE(fake->ready());
    qortest::LogCapture log(dir_.path() + "/log.txt", qorhtml::kLogChannelPrtClient);
    const std::string resources = qortest::printFixtures();
    EXPECT_EQ(qorprt::prtPrintURL({}, "nope.html", 0), -23);
    EXPECT_EQ(log.count("|PRTCL:error|URL not found: " + resources + "/nope.html\n"), 1) << log.text();
    EXPECT_EQ(qorprt::prtPrintURL({}, "sub", 0), -23); // a folder is no receipt
    EXPECT_EQ(qorprt::prtPrintURL({}, nullptr, 0), -21);
    EXPECT_EQ(log.count("|URL invalid\n"), 1);
    EXPECT_EQ(qorprt::prtPrintURL({}, "broken.html", 0), -9);
    EXPECT_EQ(log.count("|script processor error, htmlSubstitute() failed\n"), 1);
    // The template's errors stay in the calling thread's context after the failed call, where the
    // reason behind the -9 can be read.
    EXPECT_NE(qorprt::currentContext().templateErrors.find("URL not found: " + resources + "/missing.inc"),
              std::string::npos)
        << qorprt::currentContext().templateErrors;
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p><?include missing.inc?></p>", 0), -9);
    EXPECT_EQ(log.count("script processor error"), 1); // a text job fails without a line
    int width = 0;
    // If one of the failed calls had left the printer busy, this would give -1. The single record
    // afterwards is this query, so none of the failed jobs was sent.
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
    EXPECT_EQ(width, 384);
    EXPECT_EQ(fake->records().size(), 1u);
}

// Records how often and on which thread a completion callback ran. The callback may come from
// another thread, so the mutex guards both fields, and the probe must live until the callback is
// over.
struct CallbackProbe {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::thread::id thread;

    static void callback(void* user)
    {
        auto* probe = static_cast<CallbackProbe*>(user);
        // The count and the thread id change under one lock, so whoever sees the new count also
        // sees the id that belongs to it.
        std::lock_guard<std::mutex> lock(probe->mutex);
        ++probe->calls;
        probe->thread = std::this_thread::get_id();
        probe->changed.notify_all();
    }
    bool waitForCall()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before waiting, so a callback that came earlier is not missed.
        // After 30 seconds without one the result is false, and the case fails instead of hanging.
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return calls > 0; });
    }
};

// A job that cannot be sent is reported twice before the call returns: by the callback and by the
// result -22.
TEST_F(PrtApiTest, UnreachablePrinterCallsTheCallbackAtOnce)
{
    refusePrinter();
    ASSERT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);
    CallbackProbe probe;
    EXPECT_EQ(qorprt::prtPrintURLAsync({}, "receipt.html", 0, CallbackProbe::callback, &probe), -22);
    // The callback has already run on this thread, so the probe can be read without waiting or
    // locking.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
    EXPECT_EQ(qortest::PauseCounter::calls, 30);
    EXPECT_EQ(qorprt::prtWaitResult(0), 0); // nothing left in progress
}

TEST_F(PrtApiTest, AfterTheCallbackJobsWaitForTheResultToBeCollected)
{
    // "times":1 gives the 6 to the first job only; the job at the end gets the built-in 0, so the
    // two results cannot be confused.
    auto fake = fixturesAndPrinter(R"({"action":"print","times":1,"steps":[{"reply":{"result":6}}]}
)");
    ASSERT_TRUE(fake->ready());
    CallbackProbe probe;
    ASSERT_EQ(qorprt::prtPrintHTMLAsync({}, "<p>x</p>", 0, CallbackProbe::callback, &probe), 0);
    // By now the reply has arrived and the callback has run, but the result is still uncollected.
    // Until prtWaitResult() takes it, jobs and printer queries are refused with -1.
    ASSERT_TRUE(probe.waitForCall());
    EXPECT_NE(probe.thread, std::this_thread::get_id());
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>y</p>", 0), -1);
    int width = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), -1);
    EXPECT_EQ(qorprt::prtWaitResult(-1), 6);
    EXPECT_EQ(qorprt::prtPrintHTML({}, "<p>y</p>", 0), 0);
}

TEST_F(PrtApiTest, ACompletionThreadThatCannotStartRunsOnTheCallingThread)
{
    auto fake = fixturesAndPrinter(R"({"action":"print","times":1,"steps":[{"reply":4}]}
)");
    ASSERT_TRUE(fake->ready());
    // The replaced starter reports EAGAIN, as pthread_create does when the system cannot provide
    // another thread, and starts nothing.
    const auto saved =
        qorgui::seams::setThreadStarter([](pthread_t*, void* (*)(void*), void*, bool) { return EAGAIN; });
    CallbackProbe probe;
    // The call itself waits for the reply and runs the callback before it returns. It still
    // returns 0, since the job was sent; the printer's result 4 is kept for prtWaitResult().
    EXPECT_EQ(qorprt::prtPrintURLAsync({}, "receipt.html", 0, CallbackProbe::callback, &probe), 0);
    // The real starter is put back right after the one call it was replaced for, because the seam
    // applies to the whole process.
    qorgui::seams::setThreadStarter(saved);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
    EXPECT_EQ(qorprt::prtWaitResult(0), 4); // stored: no wait
    EXPECT_EQ(qorprt::prtWaitResult(0), 0);
}

TEST_F(PrtApiTest, ReceiptHtmlWithoutThePrinterIsTheExpandedBody)
{
    auto fake = fixturesAndPrinter();
    ASSERT_TRUE(fake->ready());
    std::string html = "old";
    // With 0 as the last argument the receipt is expanded in the client. The result is the body
    // alone, with its attributes moved to a div and the picture still a relative name.
    EXPECT_EQ(qorprt::prtURL2HTML({{"amount", "9.99"}}, "receipt.html", html, 0), 0);
    EXPECT_EQ(
        html,
        "<div class=\"receipt\" style=\"width:100%\">\n<p>Total 9.99</p>\n<img src=\"logo.png\">\n</div>");
    EXPECT_EQ(qorprt::prtURL2HTML({}, "nope.html", html, 0), -23);
    // The output is emptied when the file is missing, so the HTML of the previous receipt does not
    // stay behind.
    EXPECT_EQ(html, "");
    // a text is expanded whole, not split
    const std::string text = "<html><head><?var a?></head><body x=\"1\"><?var a?></body></html>";
    EXPECT_EQ(qorprt::prtHTML2HTML({{"a", "A"}}, text, html, 0), 0);
    EXPECT_EQ(html, "<html><head>A</head><body x=\"1\">A</body></html>");
    // A failed include fails the whole expansion with -9, for a text as for a file.
    EXPECT_EQ(qorprt::prtHTML2HTML({}, "<?include missing.inc?>", html, 0), -9);
    EXPECT_EQ(qorprt::prtURL2HTML({}, "broken.html", html, 0), -9);
    // no busy state either: a job in progress does not stop them
    EXPECT_EQ(fake->records().size(), 0u);
}

// With 1 as the last argument the printer is asked first. Only after it has accepted the job does
// the client put the page together, with the style sheet in the head and pictures as data URLs.
TEST_F(PrtApiTest, RenderedReceiptHtmlIsAWholePageWithItsFilesInlined)
{
    // The line answers only jobs whose text contains "refuse"; the others get the built-in result.
    auto fake =
        fixturesAndPrinter(R"({"action":"print2html","text":"refuse","steps":[{"reply":{"result":-5}}]}
)");
    ASSERT_TRUE(fake->ready());
    std::string html = "old";
    ASSERT_EQ(qorprt::prtURL2HTML({{"amount", "1.00"}}, "receipt.html", html, 1), 0);
    // The style sheet's own reference to the picture is replaced too, so the page starts with a
    // data URL inside the style element.
    const std::string start = "<html>\n<head>\n<style>\n.logo { background: url('data:image/png;base64,";
    EXPECT_EQ(html.rfind(start, 0), 0u) << html;
    // This position marks where the body starts. The searches that follow begin there, so the data
    // URL in the style sheet cannot pass for the one of the img element.
    const size_t body = html.find("\n</style>\n</head>\n<body>\n<div class=");
    ASSERT_NE(body, std::string::npos) << html;
    EXPECT_NE(html.find("<p>Total 1.00</p>", body), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"data:image/png;base64,", body), std::string::npos) << html;
    EXPECT_EQ(html.find("logo.png"), std::string::npos) << html;
    // 23 is the length of the expected ending: 7 characters for the div line and 8 each for the
    // body and html lines.
    EXPECT_EQ(html.substr(html.size() - 23), "</div>\n</body>\n</html>\n");
    ASSERT_TRUE(fake->waitForRecords(1));
    const qoripc::JSObject job = qortest::parsedJson(fake->records()[0].payload);
    EXPECT_EQ(job("action").getString(), "print2html");
    EXPECT_FALSE(job.exists("landscape"));

    // a refused rendering leaves the file's html as it was; the text's is emptied first
    html = "old";
    // The file's text contains "refuse", so the server answers this job with -5.
    dir_.write("print/refuse.html", "<p>refuse</p>");
    ASSERT_EQ(qorprt::prtSetPropertyString(0, (dir_.path() + "/print").c_str()), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(3, ""), 0); // no style sheet: an empty style element
    EXPECT_EQ(qorprt::prtURL2HTML({}, "refuse.html", html, 1), -5);
    EXPECT_EQ(html, "old");
    EXPECT_EQ(qorprt::prtHTML2HTML({}, "<p>refuse</p>", html, 1), -5);
    EXPECT_EQ(html, "");
    EXPECT_EQ(qorprt::prtHTML2HTML({}, "<p>ok</p>", html, 1), 0);
    EXPECT_EQ(html, "<html>\n<head>\n<style>\n\n</style>\n</head>\n<body>\n<p>ok</p>\n</body>\n</html>\n");
}

// A handler that reports what the print hook table offers a receipt template.
bool hookProbe(void*, const std::string& args, std::map<std::string, std::string>&, std::string& out,
               std::string&, std::string&, const qorhtml::ExtContext* ctx)
{
    // The results go out as text because a template's output is all that the case gets back to
    // compare.
    out = "version=" + std::to_string(ctx->version);
    // The language is set in a statement of its own ahead of the next two, since they read what it
    // leaves behind. args is the text after the handler's name in the tag, such as "en".
    out += " set=" + std::to_string(ctx->setLanguage(ctx->user, args));
    out += " language=" + ctx->getLanguage(ctx->user);
    out += " text=" + ctx->getText(ctx->user, "thanks", "none");
    out += " appdir=" + ctx->getAppDir(ctx->user);
    out += " modules=" + ctx->getModuleDir(ctx->user);
    out += " config=" + ctx->getConfigDir(ctx->user);
    // A null entry means that the hook is not offered, so this holds only when all six are null.
    const bool none = !ctx->printHTML && !ctx->printURL && !ctx->getPrinterProperty && !ctx->isAppMode &&
                      !ctx->getHTML && !ctx->getHTMLURL;
    out += none ? " printing=none" : " printing=offered";
    return true;
}

TEST_F(PrtApiTest, ReceiptTemplatesGetLanguageTextAndDirectoryHooksOnly)
{
    auto fake = fixturesAndPrinter();
    ASSERT_TRUE(fake->ready());
    // The registration applies to the whole process, so the end of the case removes it again by
    // registering null under the same name.
    qorhtml::register_script_handler("hookprobe", hookProbe, nullptr);
    ASSERT_EQ(qorprt::prtSetPropertyString(5, "/apps/shop"), 0);
    const std::string resources = qortest::printFixtures();
    const std::string modules = qortest::sourcePath("tests/data/prt/modules");
    struct Case {
        const char* code;
        std::string want;
        std::string languageAfter;
    };
    // "zz" has the right form, so it becomes the language although no catalog is found, and the
    // call gives -1. "EN" and "eng" do not have that form: they clear the language and give 0.
    // Coming after "zz", they show that the earlier language does not remain.
    const Case cases[] = {
        {"en", "set=0 language=en text=Thank you", "en"},
        {"zz", "set=-1 language=zz text=none", "zz"}, // no such catalog
        {"EN", "set=0 language= text=none", ""},
        {"eng", "set=0 language= text=none", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string html;
        // For "en" the text is "<?hookprobe en?>", which runs the handler during the expansion.
        // The last argument 0 keeps the printer out of it.
        EXPECT_EQ(qorprt::prtHTML2HTML({}, std::string("<?hookprobe ") + cases[i].code + "?>", html, 0), 0)
            << "case " << i;
        // A text has no folder, so its configuration directory is the resource directory.
        EXPECT_EQ(html, "version=4 " + cases[i].want + " appdir=/apps/shop modules=" + modules +
                            " config=" + resources + " printing=none")
            << "case " << i;
        // the language stays, its catalog is let go after the run
        EXPECT_EQ(qorprt::currentContext().language, cases[i].languageAfter) << "case " << i;
        EXPECT_EQ(qorprt::currentContext().languageCatalog.data(), nullptr) << "case " << i;
    }
    // a file job's configuration directory is the receipt's folder
    dir_.write("print/probe.html", "<?hookprobe en?>");
    // The prefix is an absolute path, so the receipt is found in the temporary folder while the
    // resource directory remains that of the fixtures. This tells the two directories apart.
    ASSERT_EQ(qorprt::prtSetPropertyString(1, (dir_.path() + "/print/").c_str()), 0);
    std::string html;
    EXPECT_EQ(qorprt::prtURL2HTML({}, "probe.html", html, 0), 0);
    // The space at the end of the pattern closes the path, so a longer one that begins in the same
    // way would not match.
    EXPECT_NE(html.find(" config=" + dir_.path() + "/print "), std::string::npos) << html;
    qorhtml::register_script_handler("hookprobe", nullptr, nullptr);
}

TEST_F(PrtApiTest, ThreadSettingsAreTheThreadsOwn)
{
    // This is set before the thread takes its copy, so it is the process-wide value that the copy
    // starts from and that other threads see.
    ASSERT_EQ(qorprt::prtSetPropertyString(6, "global"), 0);
    EXPECT_FALSE(qorprt::threadPropertiesActive());
    qorprt::prtThreadProperties(1);
    EXPECT_TRUE(qorprt::threadPropertiesActive());
    EXPECT_EQ(qortest::stringProperty(6), "global"); // a copy of the process-wide settings
    // With the copy active the change goes into it alone, and the process-wide "global" stays as
    // it was.
    ASSERT_EQ(qorprt::prtSetPropertyString(6, "mine"), 0);
    std::string seen;
    std::thread other([&] {
        // The new thread has no copy yet at this point, so it reads the process-wide value and not
        // the "mine" of the thread that started it.
        qorprt::prtGetPropertyString(6, seen);
        qorprt::prtThreadProperties(1); // a copy dies with its thread
    });
    // Joining before seen is read makes sure that the other thread has finished writing it.
    other.join();
    EXPECT_EQ(seen, "global");
    // If this call took a new copy, the next read would give "global".
    qorprt::prtThreadProperties(1); // a second call keeps the copy
    EXPECT_EQ(qortest::stringProperty(6), "mine");
    // 0 drops the thread's copy together with "mine", and its reads go to the process-wide
    // settings again.
    qorprt::prtThreadProperties(0);
    EXPECT_FALSE(qorprt::threadPropertiesActive());
    EXPECT_EQ(qortest::stringProperty(6), "global");
}

} // namespace
