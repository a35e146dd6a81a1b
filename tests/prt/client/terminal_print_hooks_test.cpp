// The printing hooks the terminal build gives the GUI library's pages, against the test printer
// server: the URL check, the print place of a display (print directory, print style sheet,
// application directory), the width query, the rendering hooks, and the thread's printer settings
// after each call. Each case runs in a process of its own.
#include "prt/client/terminal_print_hooks.h"

#include "ipc/json.h"
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/printer_context.h"
#include "prt/client/prt.h"
#include "service/display_properties.h"
#include "service/hooks.h"
#include "service/properties.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using qortest::FakePrinter;

namespace {

// A page of display 0 whose properties name a print directory, against the test printer server.
class TerminalPrintHooksTest : public ::testing::Test {
protected:
    // The steps depend on each other: printDir_ is set before the properties take it, and the fake
    // printer must be ready before its lpd() goes to setPrinter. LPD is unset so that a value
    // inherited from the environment cannot reach a case. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        qortest::freshPrinterClient();
        ::unsetenv("LPD");
        printDir_ = dir_.path() + "/print";
        dir_.write(
            "print/receipts/sale.html",
            "<html><head><title>Sale</title></head><body id=\"s\"><p>Sale <?var amount?></p></body></html>");
        dir_.write("print/print.css", "p { margin: 0; }");
        // The two top.html files differ in text, "top" inside the print directory and "beside"
        // next to it, so a job's text tells which directory was read.
        dir_.write("print/top.html", "<p>top</p>");
        dir_.write("top.html", "<p>beside</p>");
        // A copy of display 0's properties, so the changes below and in the cases do not touch the
        // original object.
        properties_ = std::make_shared<qorgui::UIProperties>(*qorgui::getProperties(0));
        properties_->print_dir = printDir_;
        properties_->appdir = "/apps/shop";
        fake_ = FakePrinter::onUnixPath();
        ASSERT_TRUE(fake_->ready());
        qortest::setPrinter(fake_->lpd());
    }

    // The one job recorded since the last call.
    qoripc::JSObject onlyJob()
    {
        // Waits for one record more than those already counted, then requires exactly that number:
        // with seen_ at 1 it wants 2, and a third record fails. These are EXPECTs because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(fake_->waitForRecords(seen_ + 1));
        const auto records = fake_->records();
        EXPECT_EQ(records.size(), seen_ + 1);
        // Takes the real count even after a mismatch, so one surplus job does not also fail the
        // next call.
        seen_ = records.size();
        // back() on an empty vector is undefined, so a job that never came gives an empty object.
        return records.empty() ? qoripc::JSObject() : qortest::parsedJson(records.back().payload);
    }

    qortest::TempDir dir_;
    std::string printDir_;
    std::shared_ptr<qorgui::UIProperties> properties_;
    // Built while properties_ is still null, since SetUp fills it later. The cases work only
    // because the context sees the member itself and not a copy of the pointer, so properties_
    // must stay declared before it.
    qorgui::HookContext context_{nullptr, properties_, 0};
    std::unique_ptr<FakePrinter> fake_;
    size_t seen_ = 0;
};

TEST(PrintURLCheck, KeepsTheURLInsideThePrintDirectory)
{
    struct Case {
        const char* url;
        const char* want; // null: refused
    };
    const Case cases[] = {
        {"receipts\\sale.html", "receipts/sale.html"},
        {"sale.html", "sale.html"},
        {"a..b/...html", "a..b/...html"},
        {"./x.html", "./x.html"},
        {"FILE://receipts/sale.html", "receipts/sale.html"},
        {"/etc/x.html", nullptr},
        {"a/../b.html", nullptr},
        {"a/..", nullptr},
        {"../x.html", nullptr},
        {"..", nullptr},
        {"", nullptr},
        {"a\\..\\b.html", nullptr},
        {"\\etc\\x.html", nullptr},
        {"file:///etc/x.html", nullptr},
        {"file://", nullptr},
        {"C:/x.html", nullptr},
        {"file://file:///etc/x.html", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<std::string> got = qorprt::checkPrintURL(cases[i].url);
        // value_or turns a wrongly refused URL into a readable mismatch. In the other branch *got
        // is evaluated only when the expectation fails, which is when it holds a value.
        if (cases[i].want)
            EXPECT_EQ(got.value_or("refused"), cases[i].want) << "case " << i;
        else
            EXPECT_FALSE(got) << "case " << i << ": " << *got;
    }
    // The length 13 counts 7 characters, the NUL and 5 more. Without it the string would end at
    // "ok.html", a plain name, and the embedded NUL would go untested.
    EXPECT_FALSE(qorprt::checkPrintURL(std::string("ok.html\0/../x", 13)));
}

TEST_F(TerminalPrintHooksTest, PrintURLReadsTheFileOfThePrintDirectory)
{
    EXPECT_EQ(qorgui::printURLHook(&context_, "receipts\\sale.html", {{"amount", "5.00"}}, true), 0);
    const qoripc::JSObject job = onlyJob();
    EXPECT_EQ(job("action").getString(), "print");
    // The body element arrives as a div that keeps its id, with the variable filled in, while the
    // head's content travels in a field of its own.
    EXPECT_EQ(job("text").getString(), "<div id=\"s\"><p>Sale 5.00</p></div>");
    EXPECT_EQ(job("head").getString(), "<title>Sale</title>");
    // The base is the directory of the file itself, not the print directory, whereas the style
    // sheet below is still looked up in the print directory.
    EXPECT_EQ(job("basedir").getString(), printDir_ + "/receipts");
    EXPECT_EQ(job("css").getString(), printDir_ + "/print.css"); // no print style sheet: print.css
    EXPECT_EQ(job("appdir").getString(), "/apps/shop");
    EXPECT_TRUE(job("landscape").getBool());

    // refused before anything is read or sent; the printer stays free
    for (const char* url : {"/etc/x.html", "a/../b.html", "a/..", "../x.html", "..", "", "..\\top.html"})
        EXPECT_EQ(qorgui::printURLHook(&context_, url, {}, false), -23) << url;
    // A URL that passes the check but names no file gives the same code as a refused one, and the
    // count after it shows that neither kind reached the printer.
    EXPECT_EQ(qorgui::printURLHook(&context_, "missing.html", {}, false), -23);
    EXPECT_EQ(fake_->records().size(), 1u);
    EXPECT_EQ(qorgui::printURLHook(&context_, "top.html", {}, false), 0);
    EXPECT_EQ(onlyJob()("text").getString(), "<p>top</p>");
}

TEST_F(TerminalPrintHooksTest, PrintHTMLHasThePrintDirectoryAsBase)
{
    EXPECT_EQ(qorgui::printHTMLHook(&context_, "<p><?var n?></p>", {{"n", "7"}}, false), 0);
    const qoripc::JSObject job = onlyJob();
    EXPECT_EQ(job("text").getString(), "<p>7</p>");
    // Markup given as a string has no file whose directory could be the base, so the print
    // directory itself is used.
    EXPECT_EQ(job("basedir").getString(), printDir_);
    // Without landscape the key is left out of the job, not sent as false.
    EXPECT_FALSE(job.exists("landscape"));
}

TEST_F(TerminalPrintHooksTest, TheStyleSheetAndDirectoryOfTheCall)
{
    // The last two cases resolve against the current directory, so it must be the one that holds
    // "print" and the outer top.html.
    qortest::WorkingDir cwd(dir_.path());
    ASSERT_TRUE(cwd.ok());
    struct Case {
        std::string printDir;
        std::string printCss;
        std::string css;
        std::string basedir;
    };
    // The fixture writes no slip.css, yet the call is expected to give 0: what counts is the path
    // put in the job. A relative name is joined to the print directory and an absolute one is kept
    // as it is.
    const Case cases[] = {
        {printDir_, "", printDir_ + "/print.css", printDir_},
        {printDir_, "slip.css", printDir_ + "/slip.css", printDir_},
        {printDir_, "/styles/x.css", "/styles/x.css", printDir_},
        // a relative print directory is taken against the current directory, once
        {"print", "", printDir_ + "/print.css", printDir_},
        // an empty one is the current directory, not the root
        {"", "", dir_.path() + "/print.css", dir_.path()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The same context_ serves every round, so each call has to read the properties afresh.
        properties_->print_dir = cases[i].printDir;
        properties_->print_css = cases[i].printCss;
        ASSERT_EQ(qorgui::printURLHook(&context_, "top.html", {}, false), 0) << "case " << i;
        const qoripc::JSObject job = onlyJob();
        EXPECT_EQ(job("css").getString(), cases[i].css) << "case " << i;
        EXPECT_EQ(job("basedir").getString(), cases[i].basedir) << "case " << i;
        EXPECT_EQ(job("text").getString(), cases[i].printDir.empty() ? "<p>beside</p>" : "<p>top</p>")
            << "case " << i;
    }
}

TEST_F(TerminalPrintHooksTest, OnlyPixelWidthAsksThePrinter)
{
    int width = 0;
    // The width query needs no context, unlike the printing hooks, which refuse a null one.
    EXPECT_EQ(qorgui::getPrinterPropertyHook(nullptr, "PIXEL_WIDTH", &width), 0);
    EXPECT_EQ(width, 384);
    EXPECT_EQ(onlyJob()("action").getString(), "width");
    // The name must match exactly: other case, a part of it, a trailing space, an empty name and
    // null are all refused.
    for (const char* name : {"pixel_width", "WIDTH", "PIXEL_WIDTH ", "", static_cast<const char*>(nullptr)}) {
        // 77 differs from the real width of 384, so it shows that a refused query leaves the
        // caller's value alone.
        width = 77;
        EXPECT_EQ(qorgui::getPrinterPropertyHook(&context_, name, &width), -21) << (name ? name : "null");
        EXPECT_EQ(width, 77);
    }
    EXPECT_EQ(fake_->records().size(), 1u);
}

TEST_F(TerminalPrintHooksTest, WithoutAContextThePrintingHooksRefuse)
{
    std::shared_ptr<qorgui::UIProperties> none;
    // A context can exist and still have no properties; it must be refused just like a null
    // pointer.
    qorgui::HookContext empty(nullptr, none, 0);
    for (void* user : {static_cast<void*>(nullptr), static_cast<void*>(&empty)}) {
        std::string out = "kept";
        EXPECT_EQ(qorgui::printHTMLHook(user, "<p>x</p>", {}, false), -21);
        EXPECT_EQ(qorgui::printURLHook(user, "top.html", {}, false), -21);
        EXPECT_EQ(qorgui::getHTMLHook(user, "<p>x</p>", {}, out), -21);
        EXPECT_EQ(qorgui::getHTMLURLHook(user, "top.html", {}, out), -21);
        EXPECT_EQ(out, "kept");
    }
    EXPECT_EQ(fake_->records().size(), 0u);
}

TEST_F(TerminalPrintHooksTest, TheRenderingHooksGiveThePrintersPage)
{
    std::string out;
    ASSERT_EQ(qorgui::getHTMLURLHook(&context_, "receipts\\sale.html", {{"amount", "2.50"}}, out), 0);
    // The result is a whole document with the text of print.css placed in a style element. The
    // title from the file's head does not appear in it.
    EXPECT_EQ(out, "<html>\n<head>\n<style>\np { margin: 0; }\n</style>\n</head>\n<body>\n"
                   "<div id=\"s\"><p>Sale 2.50</p></div>\n</body>\n</html>\n");
    qoripc::JSObject job = onlyJob();
    EXPECT_EQ(job("action").getString(), "print2html");
    EXPECT_EQ(job("basedir").getString(), printDir_ + "/receipts");

    // out still holds the previous page here, so the exact match also shows that a call replaces
    // the string and does not append to it.
    ASSERT_EQ(qorgui::getHTMLHook(&context_, "<b><?var a?></b>", {{"a", "A"}}, out), 0);
    EXPECT_EQ(
        out,
        "<html>\n<head>\n<style>\np { margin: 0; }\n</style>\n</head>\n<body>\n<b>A</b>\n</body>\n</html>\n");
    EXPECT_EQ(onlyJob()("basedir").getString(), printDir_);

    out = "kept";
    EXPECT_EQ(qorgui::getHTMLURLHook(&context_, "../top.html", {}, out), -23);
    EXPECT_EQ(out, "kept");
    // Only the two successful renderings were recorded; the refused URL sent nothing.
    EXPECT_EQ(fake_->records().size(), 2u);
}

TEST_F(TerminalPrintHooksTest, TheThreadsPrinterSettingsAreRestored)
{
    ASSERT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);
    // Read before the first hook call, as the baseline to compare with afterwards.
    const std::string globalCss = qortest::stringProperty(3);
    ASSERT_EQ(qorprt::prtSetPropertyString(5, "/apps/global"), 0);

    // a thread without settings of its own borrows a private copy for the call
    ASSERT_EQ(qorgui::printHTMLHook(&context_, "<p>x</p>", {}, false), 0);
    EXPECT_EQ(onlyJob()("css").getString(), printDir_ + "/print.css");
    EXPECT_FALSE(qorprt::threadPropertiesActive());
    EXPECT_EQ(qortest::stringProperty(0), qortest::printFixtures());
    EXPECT_EQ(qortest::stringProperty(3), globalCss);
    EXPECT_EQ(qortest::stringProperty(5), "/apps/global");

    // a thread with its own gets back exactly what it had
    qorprt::prtThreadProperties(1);
    // These values differ from the process-wide ones, so restoring from the wrong set would show.
    // The empty property 3 must come back empty and not as the process-wide value or the style
    // sheet of the call.
    ASSERT_EQ(qorprt::prtSetPropertyString(0, (dir_.path() + "/own").c_str()), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(3, ""), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(5, "/apps/own"), 0);
    ASSERT_EQ(qorprt::prtSetPropertyString(6, "usb1"), 0);
    std::string out;
    ASSERT_EQ(qorgui::getHTMLURLHook(&context_, "top.html", {}, out), 0);
    const qoripc::JSObject job = onlyJob();
    EXPECT_EQ(job("css").getString(), printDir_ + "/print.css");
    EXPECT_EQ(job("appdir").getString(), "/apps/shop");
    EXPECT_EQ(job("device").getString(), "usb1"); // the rest of the thread's settings apply
    // Checked before the thread's own settings are switched off, because after that the same reads
    // give the process-wide values.
    EXPECT_TRUE(qorprt::threadPropertiesActive());
    EXPECT_EQ(qortest::stringProperty(0), dir_.path() + "/own");
    EXPECT_EQ(qortest::stringProperty(3), "");
    EXPECT_EQ(qortest::stringProperty(5), "/apps/own");
    qorprt::prtThreadProperties(0);
    EXPECT_EQ(qortest::stringProperty(0), qortest::printFixtures());
    // "usb1" was set only in the thread's own settings, so it is gone once they are off.
    EXPECT_EQ(qortest::stringProperty(6), "");
}

TEST_F(TerminalPrintHooksTest, TheGuiTableOffersThemWherePrintingIsSet)
{
    qorprt::installTerminalPrintHooks();
    qorhtml::ExtContext table = qorgui::hookTable(&context_);
    // The table is expected to hold the very functions that the other cases call directly.
    EXPECT_EQ(table.printHTML, &qorgui::printHTMLHook);
    EXPECT_EQ(table.printURL, &qorgui::printURLHook);
    EXPECT_EQ(table.getPrinterProperty, &qorgui::getPrinterPropertyHook);
    EXPECT_EQ(table.getHTML, &qorgui::getHTMLHook);
    EXPECT_EQ(table.getHTMLURL, &qorgui::getHTMLURLHook);
    // without a print directory a page cannot print, but still gets receipt HTML
    properties_->print_dir.clear();
    // The table is a snapshot, so it has to be fetched again after the directory changes. The
    // withholding happens here and not in the hook: called directly with an empty directory,
    // printURLHook prints from the current one.
    table = qorgui::hookTable(&context_);
    EXPECT_EQ(table.printHTML, nullptr);
    EXPECT_EQ(table.printURL, nullptr);
    EXPECT_EQ(table.getPrinterProperty, &qorgui::getPrinterPropertyHook);
    EXPECT_EQ(table.getHTML, &qorgui::getHTMLHook);
    EXPECT_EQ(table.getHTMLURL, &qorgui::getHTMLURLHook);
    // Leaves the GUI library with an empty set of print hooks when the case ends.
    qorgui::setPrintHooks({});
}

} // namespace
