// A terminal dialog that prints: the page goes to the test display server through the terminal
// transport, its script prints a receipt of the display's print directory and asks the printer's
// width through the printing hooks, and the test printer server receives the expanded receipt (and,
// where the tree builds the print renderer, renders it). Both servers are processes of their own on
// AF_UNIX paths.
#include "ipc/json.h"
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/terminal_print_hooks.h"
#include "script/jsproc.h"
#include "service/dialog_entry_points.h"
#include "service/display_properties.h"
#include "service/fake_display.h"
#include "service/hooks.h"
#include "service/property_ids.h"
#include "service/service_test_support.h"
#include "service/transport.h"
#include "service/ui_remote.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// The payloads of the records whose "action" is `action`.
std::vector<qoripc::JSObject> requestsOf(const qortest::FakePeer& peer, const std::string& action)
{
    std::vector<qoripc::JSObject> out;
    for (const qortest::FakePeer::Record& r : peer.records()) {
        qoripc::JSObject payload = qortest::parsedJson(r.payload);
        if (static_cast<const qoripc::JSObject&>(payload)("action").getString() == action)
            out.push_back(payload);
    }
    return out;
}

// A dialog of display 0 whose script prints the receipt receipts/sale.html of the display's print
// directory and shows what the printer answered.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qortest::freshService();
        qortest::freshPrinterClient();
        dir_.write("print/receipts/sale.html",
                   "<html><body><p>Sale <?var amount?> at <?var shop?></p></body></html>");
        dir_.write("print/print.css", "p { margin: 0; }");
        display_ = qortest::FakeDisplay::onUnixPath();
        ASSERT_TRUE(display_->ready());
        ASSERT_EQ(::setenv("GUI_DISPLAY", display_->address().c_str(), 1), 0);
        qorhtml::register_script_handler("js", js::processScript, nullptr);
        qorgui::useRemoteTransport();
        qorprt::installTerminalPrintHooks();
        ASSERT_EQ(qorgui::uiSetPropertyString(0, qorgui::UI_PROP_PRINT_DIR, dir_.path() + "/print"), 0);
    }
    void TearDown() override
    {
        qorgui::setPrintHooks({});
        qorgui::setTransport(nullptr);
    }

    // Shows the dialog against `printer`; the text the display received.
    std::string showDialog(const qortest::FakePrinter& printer)
    {
        qortest::setPrinter(printer.lpd());
        const std::string page =
            "<p>Paid</p><?js print('printed=' + printer.printURL('receipts\\\\sale.html', "
            "{amount: '5.00', shop: 'Corner'}, 0) + ' width=' + "
            "printer.getProperty('PIXEL_WIDTH')); ?>";
        EXPECT_EQ(qorgui::uiDisplay(0, 0, page), 0);
        const auto forms = requestsOf(*display_, "form");
        EXPECT_EQ(forms.size(), 1u);
        if (forms.empty())
            return std::string();
        EXPECT_EQ(forms[0]("reg_id").getInt(), 0);
        return forms[0]("text").getString();
    }

    qortest::TempDir dir_;
    std::unique_ptr<qortest::FakeDisplay> display_;
};

TEST_F(PrintDialog, AScriptPrintsAReceiptOfThePrintDirectory)
{
    auto printer = qortest::FakePrinter::onUnixPath();
    ASSERT_TRUE(printer->ready());
    // the display shows what the script printed
    EXPECT_EQ(showDialog(*printer), "<p>Paid</p>printed=0 width=384");

    ASSERT_TRUE(printer->waitForRecords(2));
    const auto jobs = requestsOf(*printer, "print");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]("text").getString(), "<p>Sale 5.00 at Corner</p>");
    EXPECT_EQ(jobs[0]("basedir").getString(), dir_.path() + "/print/receipts");
    EXPECT_EQ(jobs[0]("css").getString(), dir_.path() + "/print/print.css");
    EXPECT_EQ(requestsOf(*printer, "width").size(), 1u);
}

TEST_F(PrintDialog, TheReceiptIsRenderedAsThePrinterPrintsIt)
{
#ifndef QOR_PRTRENDER
    GTEST_SKIP() << "this tree builds no print renderer (tools/prtrender is desktop only): the expanded "
                    "receipt is checked without rendering";
#else
    if (::access("/usr/bin/pamfile", X_OK) != 0)
        GTEST_SKIP() << "netpbm's pamfile is not installed";
    auto printer = qortest::FakePrinter::rendering(QOR_PRTRENDER);
    ASSERT_TRUE(printer->ready());
    EXPECT_EQ(showDialog(*printer), "<p>Paid</p>printed=0 width=384");
    ASSERT_TRUE(printer->waitForRecords(1));
    // the record of the print job names the bitmap the renderer wrote
    std::string pbm;
    for (const std::string& line : qortest::splitLines(qortest::readFile(printer->recordPath()))) {
        const qoripc::JSObject record = qortest::parsedJson(line);
        if (record.exists("pbm"))
            pbm = record("pbm").getString();
    }
    ASSERT_FALSE(pbm.empty()) << qortest::readFile(printer->recordPath());
    const qortest::ProcessResult described =
        qortest::runCommand("/usr/bin/pamfile " + qortest::shellQuote(pbm));
    EXPECT_NE(described.out.find("384 by"), std::string::npos) << described.out;
#endif
}

} // namespace
