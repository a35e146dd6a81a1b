#include "../ask_recorder.h"
#include "common/base/base64.h"
#include "common/fs/path.h"
#include "prt/htmlprint.h"
#include "support/test_support.h"
#include "template/ext_context.h"
#include "template/handler_registry.h"
#include "template/script_handler.h"
#include "viewer/printer/paper_view.h"
#include "viewer/printer/printer_widget.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::ProcessResult;
using qortest::runCommand;
using qortest::shellQuote;
using qortest::TempDir;

typedef qorhtml::matrix<unsigned char> Paper;

const char* const kFonts = "/usr/share/fonts/truetype/dejavu";

// Every renderer of this program finds the DejaVu fonts only, unzoomed, as prtrender does below.
const bool kFontsSet = [] {
    setenv("QOR_PRT_FONT_DIRS", kFonts, 1);
    unsetenv("ZOOM");
    return true;
}();

std::string receipt(const std::string& name)
{
    return qortest::sourcePath("tests/data/receipts/" + name);
}

// The paper as text rows, '#' black, '.' white, '?' any other byte.
std::vector<std::string> rowsOf(const Paper& paper, unsigned first, unsigned count)
{
    std::vector<std::string> rows;
    for (unsigned y = first; y < first + count && y < paper.height(); ++y) {
        std::string row;
        for (unsigned x = 0; x < paper.width(); ++x) {
            const unsigned char dot = paper.data()[y * paper.width() + x];
            row += dot == 0x00 ? '#' : dot == 0xFF ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The same as rows of a raw PBM (P4): 1 is black.
std::vector<std::string> rowsOfPbm(const std::string& pbm, unsigned& width)
{
    unsigned height = 0;
    size_t at = 0;
    std::vector<unsigned> numbers;
    // "P4" then width and height, each after white space; one white-space byte ends the header
    at = 2;
    while (numbers.size() < 2 && at < pbm.size()) {
        while (at < pbm.size() && isspace(static_cast<unsigned char>(pbm[at])))
            ++at;
        unsigned n = 0;
        while (at < pbm.size() && isdigit(static_cast<unsigned char>(pbm[at])))
            n = n * 10 + (pbm[at++] - '0');
        numbers.push_back(n);
    }
    ++at;
    width = numbers.size() == 2 ? numbers[0] : 0;
    height = numbers.size() == 2 ? numbers[1] : 0;
    const size_t stride = (width + 7) / 8;
    std::vector<std::string> rows;
    for (unsigned y = 0; y < height && at + (y + 1) * stride <= pbm.size(); ++y) {
        std::string row;
        for (unsigned x = 0; x < width; ++x)
            row += (static_cast<unsigned char>(pbm[at + y * stride + x / 8]) >> (7 - x % 8)) & 1 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapPrinter, OperationsTheRendererAndOthersSee)
{
    Paper paper;
    PrinterWidget::BitmapPrinter printer(&paper, PrinterWidget::kDotsPerRow);
    qorprt::RawPrinter& raw = printer;
    EXPECT_EQ(raw.type(), 2);
    const qorprt::PrinterStatus status = raw.status();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.detail, 0);
    EXPECT_EQ(status.extra, 0);
    EXPECT_EQ(raw.width(), 384);
    EXPECT_EQ(raw.band_height(), 512);
    EXPECT_EQ(raw.formfeed_rows(), 0);
    EXPECT_FALSE(raw.busy());
    EXPECT_EQ(raw.finish(), 0);
    EXPECT_EQ(raw.command(27), 0);
    EXPECT_EQ(raw.contrast(), 128);
    EXPECT_EQ(raw.set_contrast(3), -9);
    raw.flush();
    EXPECT_EQ(paper.width(), 0u);
    EXPECT_EQ(paper.height(), 0u);
}

// Band rows become paper rows: bit 7 of byte 0 is column 0, byte 47 ends a 384-dot row with all
// its bits; feeds add white rows below; a width that is not a multiple of 8 uses part of a byte.
TEST(BitmapPrinter, BandRowsBecomeDots)
{
    Paper paper;
    PrinterWidget::BitmapPrinter printer(&paper, 384);
    std::vector<unsigned char> band(2 * 48, 0);
    band[0] = 0x80;
    band[47] = 0x01;
    band[48 + 47] = 0xFF;
    band[48 + 1] = 0x55;
    ASSERT_EQ(printer.print_rows(band.data(), 2), 0);
    ASSERT_EQ(printer.feed(3), 0);
    ASSERT_EQ(paper.width(), 384u);
    ASSERT_EQ(paper.height(), 5u);
    const std::vector<std::string> rows = rowsOf(paper, 0, 5);
    const std::string white(384, '.');
    EXPECT_EQ(rows[0], "#" + std::string(382, '.') + "#");
    EXPECT_EQ(rows[1], std::string(8, '.') + ".#.#.#.#" + std::string(360, '.') + std::string(8, '#'));
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(rows[r], white) << "row " << r;

    // the rows before stay as they were when more arrive
    ASSERT_EQ(printer.print_rows(band.data(), 1), 0);
    EXPECT_EQ(rowsOf(paper, 0, 1)[0], rows[0]);
    EXPECT_EQ(rowsOf(paper, 5, 1)[0], rows[0]);

    Paper narrow;
    PrinterWidget::BitmapPrinter ten(&narrow, 10);
    const unsigned char two[] = {0x81, 0xC0, 0x00, 0x40};
    ASSERT_EQ(ten.print_rows(two, 2), 0);
    EXPECT_EQ(rowsOf(narrow, 0, 2), (std::vector<std::string>{"#......###", ".........#"}));
    EXPECT_EQ(ten.print_rows(two, 0), 0);
    EXPECT_EQ(ten.feed(-4), 0);
    EXPECT_EQ(narrow.height(), 2u);
}

// A page can ask for any height: the paper stops growing at its bound and the job is told so.
TEST(BitmapPrinter, PaperHasABound)
{
    Paper paper;
    PrinterWidget::BitmapPrinter printer(&paper, 384);
    EXPECT_EQ(printer.feed(INT_MAX), -1);
    EXPECT_EQ(paper.height(), PrinterWidget::kMaxPaperBytes / 384);
    const std::vector<unsigned char> row(48, 0xFF);
    EXPECT_EQ(printer.print_rows(row.data(), 1), -1);
    EXPECT_EQ(paper.height(), PrinterWidget::kMaxPaperBytes / 384);
}

// The bands a receipt of 1000 rows reaches the printer in.
struct CountingPrinter : PrinterWidget::BitmapPrinter {
    using BitmapPrinter::BitmapPrinter;
    int print_rows(const unsigned char* rows, int n) override
    {
        bands.push_back(n);
        return BitmapPrinter::print_rows(rows, n);
    }
    std::vector<int> bands;
};

TEST(PrinterWidget, ThousandRowsArriveInTwoBands)
{
    const std::string html = "<div style='height:1000px;background-color:black'></div>";
    Paper paper;
    CountingPrinter printer(&paper, 384);
    qorprt::HtmlPrint renderer;
    renderer.print(&printer, html, ".", true, false);
    EXPECT_EQ(printer.bands, (std::vector<int>{512, 488}));

    PrinterWidget widget(5, 7, 100, 100, "ignored");
    EXPECT_EQ(widget.w(), 384);
    EXPECT_EQ(widget.h(), 0);
    EXPECT_EQ(widget.label(), nullptr);
    widget.print(".", html, "", {}, false);
    EXPECT_EQ(widget.paper().width(), 384u);
    EXPECT_EQ(widget.paper().height(), 1000u);
    EXPECT_EQ(widget.x(), 5);
    EXPECT_EQ(widget.y(), 7);
    EXPECT_EQ(widget.w(), 384);
    EXPECT_EQ(widget.h(), 1000);
    EXPECT_EQ(rowsOf(widget.paper(), 999, 1)[0], std::string(384, '#'));
    EXPECT_EQ(paper.data()[0], 0x00);
}

// Every print replaces the paper; an empty receipt leaves none; the caller's values stay untouched.
TEST(PrinterWidget, EachPrintReplacesThePaper)
{
    struct Case {
        const char* html;
        unsigned rows;
        const char* first_row; // '#' or '.' of dot 0 of row 0
    };
    const Case cases[] = {
        {"<div style='height:300px;background-color:black'></div>", 300, "#"},
        {"<div style='height:20px'></div><div style='height:40px;background-color:black'></div>", 60, "."},
        {"", 0, ""},
        {"<?var total?>", 0, ""}, // the variable is unset: nothing to print
    };
    PrinterWidget widget(0, 0, 0, 0);
    const std::map<std::string, std::string> values{{"other", "1"}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        widget.print(".", cases[i].html, "", values, false);
        EXPECT_EQ(widget.paper().height(), cases[i].rows) << "case " << i;
        EXPECT_EQ(widget.h(), static_cast<int>(cases[i].rows)) << "case " << i;
        EXPECT_EQ(widget.w(), cases[i].rows ? 384 : 0) << "case " << i;
        if (cases[i].rows) {
            EXPECT_EQ(rowsOf(widget.paper(), 0, 1)[0].substr(0, 1), cases[i].first_row) << "case " << i;
        }
    }
    EXPECT_EQ(values.size(), 1u);
}

// The paper equals prtrender's PBM of the same receipt and style sheet, dot for dot, with the
// widget's default font (the empty family at 24).
TEST(PrinterWidget, PaperEqualsPrtrender)
{
    TempDir dir;
    const std::string css =
        dir.write("print.css", "div { font-size: 22px } hr { border-top: 3px solid black }");
    for (const char* name : {"receipt.html", "barcodes.html", "logo.html"}) {
        for (const bool landscape : {false, true}) {
            const std::string pbm = dir.path() + "/out.pbm";
            const ProcessResult r = runCommand(std::string("env -u ZOOM QOR_PRT_FONT_DIRS=") + kFonts + " " +
                                               qortest::programCommand(QOR_PRTRENDER) + " --css " +
                                               shellQuote(css) + (landscape ? " --landscape" : "") +
                                               " --pbm " + shellQuote(pbm) + " " + shellQuote(receipt(name)));
            ASSERT_EQ(r.status, 0) << name;
            unsigned width = 0;
            const std::vector<std::string> want = rowsOfPbm(qortest::readFile(pbm), width);

            PrinterWidget widget(0, 0, 0, 0);
            widget.print(qorhtml::dirName(receipt(name)), qortest::readFile(receipt(name)), css, {},
                         landscape);
            ASSERT_EQ(widget.paper().width(), width) << name << " landscape " << landscape;
            ASSERT_GT(want.size(), 100u) << name;
            const std::vector<std::string> got = rowsOf(widget.paper(), 0, widget.paper().height());
            ASSERT_EQ(got.size(), want.size()) << name << " landscape " << landscape;
            for (size_t y = 0; y < got.size(); ++y)
                ASSERT_EQ(got[y], want[y]) << name << " landscape " << landscape << " row " << y;
        }
    }
}

// The hooks of a printed page: languages and their catalogs, texts, no application directory,
// the module directory beside the catalogs.
TEST(PrinterWidget, Hooks)
{
    TempDir dir;
    dir.write("de.ctlg", "greeting=Hallo\n");
    PrinterWidget widget(0, 0, 0, 0);
    widget.set_basedir(dir.path());
    void* user = &widget;
    struct Case {
        const char* code;
        int result;
        const char* text; // getText of "greeting" with the default "hi" afterwards
    };
    const Case cases[] = {
        {"de", 0, "Hallo"}, {"DE", 0, "hi"}, {"de", 0, "Hallo"}, {"deu", 0, "hi"}, {"fr", -1, "hi"},
        {"de", 0, "Hallo"}, {"", 0, "hi"},   {"d", 0, "hi"},     {"d1", 0, "hi"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(PrinterWidget::set_language(user, cases[i].code), cases[i].result) << "case " << i;
        EXPECT_EQ(PrinterWidget::get_language(user), cases[i].code) << "case " << i;
        EXPECT_EQ(PrinterWidget::get_text(user, "greeting", "hi"), cases[i].text) << "case " << i;
    }
    EXPECT_EQ(PrinterWidget::resource_dir(user), "");
    EXPECT_EQ(PrinterWidget::module_dir(user), qorhtml::joinPath(dir.path(), "../modules"));

    // a missing user pointer
    EXPECT_EQ(PrinterWidget::set_language(nullptr, "de"), -1);
    EXPECT_EQ(PrinterWidget::get_language(nullptr), "");
    EXPECT_EQ(PrinterWidget::get_text(nullptr, "greeting", "hi"), "");
    EXPECT_EQ(PrinterWidget::module_dir(nullptr), "");
    EXPECT_EQ(PrinterWidget::resource_dir(nullptr), "");

    const qorhtml::ExtContext& table = PrinterWidget::printer_hooks;
    EXPECT_EQ(table.version, 4);
    EXPECT_EQ(table.user, nullptr);
    EXPECT_TRUE(table.setLanguage && table.getLanguage && table.getText && table.getAppDir &&
                table.getModuleDir);
    EXPECT_FALSE(table.printHTML || table.printURL || table.getPrinterProperty || table.isAppMode ||
                 table.getHTML || table.getHTMLURL || table.getConfigDir);
}

// What a script in a printed page sees of its hooks, written into the page.
bool showHooks(void*, const std::string& args, std::map<std::string, std::string>&, std::string& out,
               std::string&, std::string&, const qorhtml::ExtContext* ctx)
{
    const int set = ctx->setLanguage(ctx->user, args);
    out = std::to_string(set) + "|" + ctx->getLanguage(ctx->user) + "|" + ctx->getAppDir(ctx->user) + "|" +
          (ctx->printHTML ? "print" : "noprint");
    return true;
}

// A script that ends with an exit text, or fails with an error text.
bool stopScript(void*, const std::string& args, std::map<std::string, std::string>&, std::string&,
                std::string& err, std::string& exitText, const qorhtml::ExtContext*)
{
    if (args == "error")
        err = "broken";
    else
        exitText = args;
    return false;
}

class PrinterWidgetScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        qorhtml::register_builtin_handlers();
        qorhtml::register_script_handler("showhooks", showHooks, nullptr);
        qorhtml::register_script_handler("stop", stopScript, nullptr);
        set_viewer_ask(&ask);
        dir.write("de.ctlg", "greeting=Hallo\n");
        widget.set_basedir(dir.path());
    }
    void TearDown() override
    {
        set_viewer_ask(nullptr);
        qorhtml::register_script_handler("showhooks", nullptr, nullptr);
        qorhtml::register_script_handler("stop", nullptr, nullptr);
    }

    qortest::AskRecorder ask;
    TempDir dir;
    PrinterWidget widget{0, 0, 0, 0};
};

// A language chosen in one receipt stays for the next; the page gets no application directory and
// no printing; an exit text is alerted and the page is built all the same; an error text without
// a sink shows nothing.
TEST_F(PrinterWidgetScripts, LanguagePersistsAndExitTextsAlert)
{
    std::string out;
    widget.html_page(".", "<p><?showhooks de?> <?text greeting?></p>", "", {}, out);
    EXPECT_NE(out.find("<p>0|de||noprint Hallo</p>"), std::string::npos) << out;
    widget.html_page(".", "<p><?text greeting?></p>", "", {}, out);
    EXPECT_NE(out.find("<p>Hallo</p>"), std::string::npos) << out;
    EXPECT_EQ(widget.language(), "de");
    EXPECT_TRUE(ask.shown.empty());

    widget.html_page(".", "<p>kept</p><?stop 3?>", "", {}, out);
    EXPECT_EQ(ask.alerts(), (std::vector<std::string>{"Script exit code:\n3"}));
    EXPECT_NE(out.find("<p>kept</p>"), std::string::npos) << out;

    widget.print(".", "<div style='height:30px;background-color:black'></div><?stop error?>", "", {}, false);
    EXPECT_EQ(ask.alerts().size(), 1u);
    EXPECT_EQ(widget.paper().height(), 30u);
    widget.print(".", "<div style='height:30px;background-color:black'></div><?stop 7?>", "", {}, false);
    EXPECT_EQ(ask.alerts().back(), "Script exit code:\n7");
    EXPECT_EQ(widget.paper().height(), 30u);
}

// The page of a receipt: the style wrapper around the sheet, pictures relative to doc_dir inlined
// ("$APPDIR/" left alone), barcodes as PNG data URLs that a barcode reader reads; the paper stays.
TEST_F(PrinterWidgetScripts, HtmlPageIsSelfContained)
{
    const std::string css = dir.write("print.css", "b { color: red }");
    widget.print(".", "<div style='height:30px;background-color:black'></div>", "", {}, false);
    std::string out;
    widget.html_page(qorhtml::dirName(receipt("barcodes.html")),
                     qortest::readFile(receipt("barcodes.html")) +
                         "<img src=\"logo.png\"><img src=\"$APPDIR/logo.png\"><b><?var who?></b>",
                     css, {{"who", "Ann"}}, out);
    EXPECT_EQ(out.rfind("<html>\n<head>\n<style>\nb { color: red }\n</style>\n</head>\n<body>\n", 0), 0u)
        << out.substr(0, 200);
    EXPECT_EQ(out.substr(out.size() - 17), "\n</body>\n</html>\n");
    EXPECT_NE(out.find("<b>Ann</b>"), std::string::npos);
    EXPECT_NE(out.find("src=\"$APPDIR/logo.png\""), std::string::npos);
    EXPECT_EQ(out.find("src=\"logo.png\""), std::string::npos);
    EXPECT_EQ(widget.paper().height(), 30u);

    std::vector<std::string> decoded;
    for (size_t at = out.find("data:image/png;base64,"); at != std::string::npos;
         at = out.find("data:image/png;base64,", at + 1)) {
        const size_t end = out.find('"', at);
        std::vector<unsigned char> png;
        ASSERT_TRUE(qorhtml::decodeDataURL(png, out.substr(at, end - at)));
        const std::string path = dir.write("code.png", std::string(png.begin(), png.end()));
        decoded.push_back(runCommand("ZXingReader -1 " + shellQuote(path)).out);
    }
    ASSERT_EQ(decoded.size(), 3u); // two barcodes and the logo
    EXPECT_NE(decoded[0].find("QOR-RECEIPT-0042"), std::string::npos) << decoded[0];
    EXPECT_NE(decoded[1].find("QOR0042X"), std::string::npos) << decoded[1];

    // a sheet that cannot be read gives an empty style element
    widget.html_page(".", "x", dir.path() + "/missing.css", {}, out);
    EXPECT_EQ(out, "<html>\n<head>\n<style>\n\n</style>\n</head>\n<body>\nx\n</body>\n</html>\n");
}

// The rows of a tall picture that a view shows, also far beyond 16-bit coordinates.
TEST(PaperView, VisibleRows)
{
    struct Case {
        int y, rows, top, bottom;
        int first, count;
    };
    const Case cases[] = {
        {0, 1000, 0, 600, 0, 600},      {-400, 1000, 0, 600, 400, 600},
        {-900, 1000, 0, 600, 900, 100}, {-1000, 1000, 0, 600, 0, 0},
        {700, 1000, 0, 600, 0, 0},      {-39400, 40000, 0, 600, 39400, 600},
        {100, 50, 0, 600, 0, 50},       {0, 0, 0, 600, 0, 0},
        {10, 100, 50, 60, 40, 10},      {-2000000000, INT_MAX, 0, 600, 2000000000, 600},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const RowSpan span = visible_rows(cases[i].y, cases[i].rows, cases[i].top, cases[i].bottom);
        EXPECT_EQ(span.count, cases[i].count) << "case " << i;
        if (cases[i].count) {
            EXPECT_EQ(span.first, cases[i].first) << "case " << i;
        }
    }
}

} // namespace
