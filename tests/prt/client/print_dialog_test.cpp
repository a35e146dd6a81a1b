// A terminal dialog that prints: the page goes to the test display server through the terminal
// transport, its script prints a receipt of the display's print directory and asks the printer's
// width through the printing hooks, and the test printer server receives the expanded receipt.
// Both servers are processes of their own on AF_UNIX paths.
#include "common/script/jsproc.h"
#include "common/template/script_handler.h"
#include "gui/service/dialog_entry_points.h"
#include "gui/service/display_properties.h"
#include "gui/service/fake_display.h"
#include "gui/service/hooks.h"
#include "gui/service/property_ids.h"
#include "gui/service/transport.h"
#include "gui/service/ui_remote.h"
#include "ipc/json.h"
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/terminal_print_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The payloads of the records whose "action" is `action`.
std::vector<qoripc::JSObject> requestsOf(const std::vector<qortest::FakePeer::Record>& records,
                                         const std::string& action)
{
    std::vector<qoripc::JSObject> out;
    for (const qortest::FakePeer::Record& r : records) {
        qoripc::JSObject payload = qortest::parsedJson(r.payload);
        if (static_cast<const qoripc::JSObject&>(payload)("action").getString() == action)
            out.push_back(payload);
    }
    return out;
}

TEST(PrintDialog, AScriptPrintsAReceiptOfThePrintDirectory)
{
    qortest::TempDir dir;
    dir.write("print/receipts/sale.html",
              "<html><body><p>Sale <?var amount?> at <?var shop?></p></body></html>");
    dir.write("print/print.css", "p { margin: 0; }");
    auto display = qortest::FakeDisplay::onUnixPath();
    auto printer = qortest::FakePrinter::onUnixPath();
    ASSERT_TRUE(display->ready());
    ASSERT_TRUE(printer->ready());
    ASSERT_EQ(::setenv("GUI_DISPLAY", display->address().c_str(), 1), 0);
    qortest::setPrinter(printer->lpd());

    qorhtml::register_script_handler("js", js::processScript, nullptr);
    qorgui::useRemoteTransport();
    qorprt::installTerminalPrintHooks();
    ASSERT_EQ(qorgui::uiSetPropertyString(0, qorgui::UI_PROP_PRINT_DIR, dir.path() + "/print"), 0);

    const std::string page = "<p>Paid</p><?js print('printed=' + printer.printURL('receipts\\\\sale.html', "
                             "{amount: '5.00', shop: 'Corner'}, 0) + ' width=' + "
                             "printer.getProperty('PIXEL_WIDTH')); ?>";
    EXPECT_EQ(qorgui::uiDisplay(0, 0, page), 0);

    ASSERT_TRUE(printer->waitForRecords(2));
    const auto jobs = requestsOf(printer->records(), "print");
    ASSERT_EQ(jobs.size(), 1u);
    const qoripc::JSObject& job = jobs[0];
    EXPECT_EQ(job("text").getString(), "<p>Sale 5.00 at Corner</p>");
    EXPECT_EQ(job("basedir").getString(), dir.path() + "/print/receipts");
    EXPECT_EQ(job("css").getString(), dir.path() + "/print/print.css");
    EXPECT_EQ(requestsOf(printer->records(), "width").size(), 1u);

    // the display shows what the script printed
    const auto forms = requestsOf(display->records(), "form");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]("text").getString(), "<p>Paid</p>printed=0 width=384");
    EXPECT_EQ(forms[0]("reg_id").getInt(), 0);

    qorgui::setPrintHooks({});
    qorgui::setTransport(nullptr);
}

} // namespace
