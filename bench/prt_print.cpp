// Whole print jobs through the print driver (load, layout, every band drawn and handed on) into a
// printer that only counts rows: text receipts of 1,000 and 10,000 lines, whose time per line
// should stay about the same (banding linear) and whose heap should not grow while bands are
// printed (one band bitmap for the job); and 1,000 receipt lines with pictures and barcodes.
// Fonts: the installed DejaVu faces.
#include "common/base/base64.h"
#include "prt/htmlprint.h"
#include "prt/raw_printer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counts rows; when asked, remembers how far the heap grew from the first band to the last
// (mallinfo2 walks the heap: it is asked outside the timed jobs).
class CountingPrinter : public qorprt::RawPrinter {
public:
    int type() const override { return 0; }
    qorprt::PrinterStatus status() override { return {}; }
    int width() const override { return 384; }
    int print_rows(const unsigned char*, int n) override
    {
        if (sample_heap) {
            const int64_t used = static_cast<int64_t>(mallinfo2().uordblks);
            if (rows == 0)
                first_band_heap = used;
            peak_growth = std::max(peak_growth, used - first_band_heap);
        }
        rows += n;
        return 0;
    }
    int feed(int) override { return 0; }
    int finish() override { return 0; }
    void flush() override {}
    int command(int) override { return 0; }
    int contrast() const override { return 128; }

    bool sample_heap = false;
    int64_t rows = 0;
    int64_t first_band_heap = 0;
    int64_t peak_growth = 0;
};

void useDejaVu()
{
    setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 0);
}

std::string textReceipt(int lines)
{
    std::string html = "<div style='text-align:center;font-size:32px;font-weight:bold'>CORNER SHOP</div><hr>";
    char line[128];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line,
                      "<div>%d x Item %d, %s<span style='float:right'>%d.%02d</span></div>\n", 1 + i % 4, i,
                      i % 3 ? "each" : "by weight", 1 + i % 17, (i * 37) % 100);
        html += line;
    }
    return html + "<hr><div style='font-size:30px;font-weight:bold'>TOTAL 1234.56</div>";
}

// A 64 x 24 grey picture as a PGM data URL: the same one on many lines, decoded once.
std::string logoUrl()
{
    std::string pgm = "P5\n64 24\n255\n";
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            pgm += char((x * 4 + y * 3) & 255);
    std::string text(4 * (pgm.size() + 2) / 3 + 1, '\0');
    text.resize(size_t(qorhtml::base64Encode(pgm.data(), int(pgm.size()), &text[0], int(text.size()))));
    return "data:image/x-portable-graymap;base64," + text;
}

// Lines with a picture every 10th line, a grey bar every 25th and a barcode every 50th (each
// barcode different, so encoded and decoded anew).
std::string pictureReceipt(int lines)
{
    const std::string logo = logoUrl();
    std::string html = "<center><img src='" + logo + "' width='192' height='72'></center>";
    char line[160];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "<div>%d x Item %d<span style='float:right'>%d.%02d</span></div>\n",
                      1 + i % 4, i, 1 + i % 17, (i * 37) % 100);
        html += line;
        if (i % 10 == 9)
            html += "<img src='" + logo + "'>";
        if (i % 25 == 24)
            html += "<div style='height:12px;background-color:#909090'></div>";
        if (i % 50 == 49) {
            std::snprintf(line, sizeof line, "<center><?barcode %s ITEM-%06d %d %d?></center>",
                          i % 100 == 99 ? "qr-m" : "code-128", i, i % 100 == 99 ? 120 : 300,
                          i % 100 == 99 ? 120 : 50);
            html += line;
        }
    }
    return html;
}

void printJobs(benchmark::State& state, const std::string& html)
{
    useDejaVu();
    qorprt::HtmlPrint renderer;
    renderer.zoom = 1.0f;
    renderer.default_font = "dejavu sans";
    renderer.default_font_size = 20;
    CountingPrinter printer;
    for (auto _ : state) {
        printer.rows = 0;
        if (renderer.print(&printer, html, ".", true, false) != 0)
            state.SkipWithError("print failed");
    }
    // one more job, untimed, for the heap while banding
    printer.rows = 0;
    printer.sample_heap = true;
    renderer.print(&printer, html, ".", true, false);
    const double lines = double(state.range(0));
    state.counters["rows"] = double(printer.rows);
    state.counters["band_heap_growth_KB"] = double(printer.peak_growth) / 1024.0;
    state.counters["per_line"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_PrintTextReceipt(benchmark::State& state)
{
    printJobs(state, textReceipt(int(state.range(0))));
}
BENCHMARK(BM_PrintTextReceipt)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrintPictureReceipt(benchmark::State& state)
{
    printJobs(state, pictureReceipt(int(state.range(0))));
}
BENCHMARK(BM_PrintPictureReceipt)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
