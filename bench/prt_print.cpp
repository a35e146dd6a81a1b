// Whole print jobs through the print driver (load, layout, every band drawn and handed on) into a
// printer that only counts rows: receipts of 1,000, 10,000 and 50,000 lines of text, of text with
// grey fills, of text with pictures and barcodes, and of text printed in landscape. The time per
// 1,000 lines should stay about the same as receipts grow (banding linear; `per_1000_over_1000` is
// its ratio to the receipt of 1,000 lines of the same kind), the heap should grow with the receipt
// and not while its bands are printed (one band bitmap for the job). Fonts: the installed DejaVu
// faces. The program counts its heap (heap_counter.h). Times per 1,000 lines are given as wall
// time and as the thread's CPU time. Beside them, boxes with borders of 4,000 to 100,000 dots,
// whose time per printed row should not grow with the border.
#include "common/base/base64.h"
#include "heap_counter.h"
#include "prt/htmlprint.h"
#include "prt/raw_printer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <time.h>

namespace {

// Counts rows, and how far the heap grew from the first band of a job to its last.
class CountingPrinter : public qorprt::RawPrinter {
public:
    int type() const override { return 0; }
    qorprt::PrinterStatus status() override { return {}; }
    int width() const override { return 384; }
    int print_rows(const unsigned char*, int n) override
    {
        const int64_t used = qorbench::heapNow();
        if (rows == 0)
            first_band_heap = used;
        band_growth = std::max(band_growth, used - first_band_heap);
        rows += n;
        return 0;
    }
    int feed(int) override { return 0; }
    int finish() override { return 0; }
    void flush() override {}
    int command(int) override { return 0; }
    int contrast() const override { return 128; }

    // A new job: rows and the band heap counted afresh.
    void start()
    {
        rows = 0;
        first_band_heap = 0;
        band_growth = 0;
    }

    int64_t rows = 0;
    int64_t first_band_heap = 0;
    int64_t band_growth = 0;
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

// Text lines with a grey bar under every 5th line and every 20th line on a light grey ground
// (dithered fills of two shades).
std::string greyReceipt(int lines)
{
    std::string html = "<div style='text-align:center;font-size:32px;font-weight:bold'>CORNER SHOP</div><hr>";
    char line[192];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line,
                      "<div%s>%d x Item %d<span style='float:right'>%d.%02d</span></div>\n",
                      i % 20 == 19 ? " style='background-color:#d0d0d0'" : "", 1 + i % 4, i, 1 + i % 17,
                      (i * 37) % 100);
        html += line;
        if (i % 5 == 4)
            html += "<div style='height:6px;background-color:#808080'></div>";
    }
    return html;
}

enum class Kind { Text, Grey, Pictures, Landscape };

std::string receipt(Kind kind, int lines)
{
    switch (kind) {
    case Kind::Grey:
        return greyReceipt(lines);
    case Kind::Pictures:
        return pictureReceipt(lines);
    case Kind::Text:
    case Kind::Landscape:
        break;
    }
    return textReceipt(lines);
}

// This thread's CPU time in seconds: on a loaded machine the wall time mostly measures the wait
// for a core.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wall and CPU time per 1,000 lines of the receipt of 1,000 lines, by kind: the yardsticks of the
// longer ones (their arguments run in order).
std::map<Kind, double> g_per1000AtThousand;
std::map<Kind, double> g_cpuPer1000AtThousand;

// A renderer as the jobs here use it: DejaVu Sans at 20 dots, no zoom.
void setUp(qorprt::HtmlPrint& renderer)
{
    useDejaVu();
    renderer.zoom = 1.0f;
    renderer.default_font = "dejavu sans";
    renderer.default_font_size = 20;
}

void printJobs(benchmark::State& state, Kind kind)
{
    const int lines = int(state.range(0));
    const std::string html = receipt(kind, lines);
    qorprt::HtmlPrint renderer;
    setUp(renderer);
    CountingPrinter printer;
    int64_t peak = 0;
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = threadSeconds();
        printer.start();
        const int64_t before = qorbench::resetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        if (renderer.print(&printer, html, ".", true, kind == Kind::Landscape) != 0)
            state.SkipWithError("print failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += threadSeconds() - cpuStart;
        peak = std::max(peak, qorbench::heapPeak() - before);
    }
    const double thousands = double(lines) / 1000.0;
    const double per1000 = seconds * 1e3 / double(state.iterations()) / thousands;
    const double cpuPer1000 = cpuSeconds * 1e3 / double(state.iterations()) / thousands;
    if (lines == 1000) {
        g_per1000AtThousand[kind] = per1000;
        g_cpuPer1000AtThousand[kind] = cpuPer1000;
    }
    state.counters["rows"] = double(printer.rows);
    state.counters["ms_per_1000"] = per1000;
    state.counters["cpu_ms_per_1000"] = cpuPer1000;
    if (g_per1000AtThousand.count(kind)) {
        state.counters["per_1000_over_1000"] = per1000 / g_per1000AtThousand[kind];
        state.counters["cpu_per_1000_over_1000"] = cpuPer1000 / g_cpuPer1000AtThousand[kind];
    }
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["peak_KB_per_line"] = double(peak) / 1024.0 / double(lines);
    state.counters["band_heap_growth_KB"] = double(printer.band_growth) / 1024.0;
}

void BM_PrintTextReceipt(benchmark::State& state)
{
    printJobs(state, Kind::Text);
}

void BM_PrintGreyReceipt(benchmark::State& state)
{
    printJobs(state, Kind::Grey);
}

void BM_PrintPictureReceipt(benchmark::State& state)
{
    printJobs(state, Kind::Pictures);
}

void BM_PrintLandscapeReceipt(benchmark::State& state)
{
    printJobs(state, Kind::Landscape);
}

// The thinnest border of the series and its CPU time per printed row, the yardstick of the thicker
// ones (the arguments run in order).
constexpr int kFirstBorder = 4000;
double g_cpuPerRowAtFirst = 0;

// A plain box with a border of N dots (`border:Npx solid`): 2N rows and more, mostly border. Every
// band draws its own rows of the border (and of the box's inner area), so the CPU time per printed
// row should stay the same however thick the border is (`cpu_per_row_over_first`: its ratio to
// the first, thinnest border of the series, which runs first).
void BM_PrintBorderedBox(benchmark::State& state)
{
    const int border = int(state.range(0));
    const std::string html = "<div style='border:" + std::to_string(border) + "px solid'>x</div>";
    qorprt::HtmlPrint renderer;
    setUp(renderer);
    CountingPrinter printer;
    int64_t peak = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = threadSeconds();
        printer.start();
        const int64_t before = qorbench::resetHeapPeak();
        if (renderer.print(&printer, html, ".", true, false) != 0)
            state.SkipWithError("print failed");
        cpuSeconds += threadSeconds() - cpuStart;
        peak = std::max(peak, qorbench::heapPeak() - before);
    }
    const double cpuPerRow =
        cpuSeconds * 1e6 / double(state.iterations()) / double(std::max<int64_t>(1, printer.rows));
    if (border == kFirstBorder)
        g_cpuPerRowAtFirst = cpuPerRow;
    state.counters["rows"] = double(printer.rows);
    state.counters["cpu_us_per_row"] = cpuPerRow;
    if (g_cpuPerRowAtFirst > 0)
        state.counters["cpu_per_row_over_first"] = cpuPerRow / g_cpuPerRowAtFirst;
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["band_heap_growth_KB"] = double(printer.band_growth) / 1024.0;
}

void receiptSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_PrintTextReceipt)->Apply(receiptSizes);
BENCHMARK(BM_PrintGreyReceipt)->Apply(receiptSizes);
BENCHMARK(BM_PrintPictureReceipt)->Apply(receiptSizes);
BENCHMARK(BM_PrintLandscapeReceipt)->Apply(receiptSizes);
BENCHMARK(BM_PrintBorderedBox)
    ->Arg(kFirstBorder)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
