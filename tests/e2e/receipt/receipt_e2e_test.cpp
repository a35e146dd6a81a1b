// A receipt from a terminal, end to end: receipt_job, a program of the terminal build (under
// qemu-arm in the armhf tree), prints the sale receipt of its print tree on the test printer server,
// with prtPrintURL and, on the host, from a dialog's script through the print hooks. Every request
// the printer received must be the recorded one, byte for byte; where the tree builds the renderer
// the server renders it as the printer prints it: a 384-dot bitmap netpbm reads, equal to the
// golden picture, whose barcodes ZXingReader reads back. The armhf tree checks the bytes only: the
// host run proves that these bytes print as the golden.
#include "ipc/json.h"
#include "prt/client/fake_printer.h"
#include "service/fake_display.h"
#include "support/golden_png.h"
#include "terminal/addrshow_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using qortest::FakePrinter;
using qortest::readFile;
using qortest::runCommand;
using qortest::shellQuote;
using qortest::sourcePath;

const char* const kData = "tests/e2e/receipt/data";
// what the printer receives of the sale receipt, the data folder written as @DATA@
const char* const kRequestGolden = "tests/e2e/receipt/data/sale.request.txt";
const char* const kPrintGolden = "tests/e2e/receipt/data/sale.print.png";
const char* const kReference = "QOR-E2E-0042";

// One "print" request the printer recorded, and the bitmap it was rendered into (if any).
struct PrintJob {
    std::string payload;
    std::string pbm;
};

std::vector<PrintJob> printJobs(const FakePrinter& printer)
{
    std::vector<PrintJob> out;
    for (const std::string& line : qortest::splitLines(readFile(printer.recordPath()))) {
        qoripc::JSObject parsed;
        if (parsed.parse(line.c_str()) < 0)
            continue;
        const qoripc::JSObject& record = parsed;
        qoripc::JSObject payload;
        payload.parse(record("payload").getString().c_str());
        if (static_cast<const qoripc::JSObject&>(payload)("action").getString() != "print")
            continue;
        const std::string* pbm = record("pbm").getStringP();
        out.push_back({record("payload").getString(), pbm ? *pbm : std::string()});
    }
    return out;
}

// The request with the data folder's path written as @DATA@.
std::string normalized(std::string payload)
{
    const std::string data = sourcePath(kData);
    for (size_t at = payload.find(data); at != std::string::npos; at = payload.find(data, at))
        payload.replace(at, data.size(), "@DATA@");
    return payload;
}

// The request equals the recorded one (rewritten with QOR_REGEN_GOLDENS; on a mismatch the request
// is written beside it as sale.request.actual.txt).
::testing::AssertionResult isTheRecordedRequest(const std::string& payload)
{
    const std::string got = normalized(payload) + "\n";
    const std::string golden = sourcePath(kRequestGolden);
    if (qortest::regenerating_goldens()) {
        qortest::writeFile(golden, got);
        return ::testing::AssertionSuccess();
    }
    const std::string want = readFile(golden);
    if (got == want)
        return ::testing::AssertionSuccess();
    const std::string actual = sourcePath("tests/e2e/receipt/data/sale.request.actual.txt");
    qortest::writeFile(actual, got);
    return ::testing::AssertionFailure() << "the printer received\n"
                                         << got << "instead of\n"
                                         << want << "(written to " << actual << ")";
}

#ifdef QOR_PRTRENDER
// The printed bitmap as the printer's paper: 384 dots wide, the golden picture, its barcodes read.
void checkPrinted(const std::string& pbm)
{
    ASSERT_FALSE(pbm.empty()) << "the renderer wrote no bitmap";
    const qortest::ProcessResult described = runCommand("/usr/bin/pamfile " + shellQuote(pbm));
    ASSERT_EQ(described.status, 0) << described.out;
    EXPECT_NE(described.out.find("PBM raw, 384 by "), std::string::npos) << described.out;
    const std::string png = pbm.substr(0, pbm.size() - 4) + ".png";
    ASSERT_EQ(
        runCommand("/usr/bin/pnmtopng " + shellQuote(pbm) + " > " + shellQuote(png) + " 2>/dev/null").status,
        0);
    EXPECT_TRUE(qortest::png_matches_golden(readFile(png), kPrintGolden, 2.0, 40));
    // the QR code and the Code 128 both carry the receipt's reference
    const qortest::ProcessResult read = runCommand("ZXingReader -1 " + shellQuote(png));
    for (const char* format : {"QRCode", "Code128"})
        EXPECT_NE(read.out.find(std::string(" ") + format + " \"" + kReference + "\"\n"), std::string::npos)
            << format << "\n"
            << read.out;
}
#endif

class ReceiptE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the renderer, run by the printer server, sees the installed DejaVu faces only, at zoom 1
        ASSERT_EQ(::setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1), 0);
        ASSERT_EQ(::unsetenv("ZOOM"), 0);
#ifdef QOR_PRTRENDER
        printer_ = FakePrinter::rendering(QOR_PRTRENDER);
#else
        printer_ = FakePrinter::onUnixPath();
#endif
        ASSERT_TRUE(printer_->ready()) << printer_->log();
    }

    // Runs receipt_job with these arguments in the data folder, the printer's LPD and the logs on
    // its standard error, and checks that it printed "result 0" and ended with status 0.
    void runJob(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {})
    {
        environment["LPD"] = printer_->lpd();
        environment["GUI_LOGMASK"] = "127";
        environment["PRT_LOGMASK"] = "127";
        qortest::TerminalRun job({QOR_RECEIPT_JOB, args, std::string(), sourcePath(kData)}, environment);
        ASSERT_TRUE(job.started());
        // on a failure the job is stopped by its process id when `job` goes away
        ASSERT_TRUE(job.waitForExit()) << "the job did not end\n" << job.log() << printer_->log();
        EXPECT_EQ(job.exitStatus(), 0) << job.log() << printer_->log();
        EXPECT_NE(job.log().find("result 0\n"), std::string::npos) << job.log();
    }

    // The one job the printer received is the recorded request, and prints as the golden.
    void checkTheJob()
    {
        const std::vector<PrintJob> jobs = printJobs(*printer_);
        ASSERT_EQ(jobs.size(), 1u) << readFile(printer_->recordPath()) << printer_->log();
        EXPECT_TRUE(isTheRecordedRequest(jobs[0].payload));
#ifdef QOR_PRTRENDER
        checkPrinted(jobs[0].pbm);
#endif
    }

    std::unique_ptr<FakePrinter> printer_;
};

TEST_F(ReceiptE2E, PrintURL)
{
    ASSERT_NO_FATAL_FAILURE(runJob(
        {"url", "receipts/sale.html", "shop=QOR MARKET", std::string("ref=") + kReference, "amount=5.62"}));
    checkTheJob();
}

#ifdef QOR_PRTRENDER
// On the host: a dialog on the test display server whose script prints the same receipt with the
// same values; the printer gets the same request.
TEST_F(ReceiptE2E, PrintFromAPageScript)
{
    auto display = qortest::FakeDisplay::onUnixPath();
    ASSERT_TRUE(display->ready()) << display->log();
    ASSERT_NO_FATAL_FAILURE(runJob({"page", "pay.html"}, {{"GUI_DISPLAY", display->address()}}));
    const auto forms = qortest::recordedForms(*display);
    ASSERT_EQ(forms.size(), 1u) << display->log();
    EXPECT_EQ(forms[0].text, "<p>Paid</p>printed=0\n");
    checkTheJob();
}
#endif

} // namespace
