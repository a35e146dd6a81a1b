// The viewer's simulated printer: a 10,000-line receipt (a value per line, so the template pass
// does work) printed into the Printer Output window: template pass, layout, bands and their
// conversion to grey paper; the conversion alone for 10,000 band rows; and one draw of a
// screenful of that paper scrolled to its middle, on the X display (scripts/with-xvfb.sh).
// Fonts: the installed DejaVu faces.
#include "viewer/printer/printer_widget.h"
#include "viewer/printer/printer_window.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

const bool kFontsSet = [] {
    setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
    unsetenv("ZOOM");
    return true;
}();

std::string receiptOfLines(int lines)
{
    std::string html = "<div style='font-size:20px'>";
    for (int i = 0; i < lines; ++i)
        html += "Item " + std::to_string(i) + " <?var price?><br>";
    return html + "</div>";
}

const std::map<std::string, std::string> kValues{{"price", "1.20"}};

// The whole print of a receipt of state.range(0) lines; rows printed per job as a counter.
void BM_PrintReceipt(benchmark::State& state)
{
    const std::string html = receiptOfLines(static_cast<int>(state.range(0)));
    PrinterWidget widget(0, 0, 0, 0);
    for (auto _ : state)
        widget.print(".", html, "", kValues, false);
    state.counters["rows"] = widget.paper().height();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintReceipt)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The band-to-paper conversion alone: 10,000 rows of a striped band.
void BM_BandsToPaper(benchmark::State& state)
{
    const int rows = 10000;
    std::vector<unsigned char> band(static_cast<size_t>(512) * 48);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<unsigned char>(i * 37);
    qorhtml::matrix<unsigned char> paper;
    for (auto _ : state) {
        paper.resize(0, 0, 0xFF);
        PrinterWidget::BitmapPrinter printer(&paper, 384);
        for (int done = 0; done < rows; done += 512)
            printer.print_rows(band.data(), std::min(512, rows - done));
    }
    state.SetBytesProcessed(state.iterations() * rows * 384);
}
BENCHMARK(BM_BandsToPaper)->Unit(benchmark::kMillisecond);

// One draw of the window (600 rows of paper) showing the middle of a 10,000-line receipt.
void BM_DrawScreenful(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs an X display (scripts/with-xvfb.sh)");
        return;
    }
    PrinterWindow printer;
    printer.print(".", receiptOfLines(10000), "", kValues, false);
    printer.show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(printer.window->shown() && printer.window->visible() && !printer.window->damage()) &&
           std::chrono::steady_clock::now() < deadline)
        Fl::wait(0.01);
    static_cast<Fl_Scroll*>(printer.window->child(0))->scroll_to(0, printer.widget->h() / 2);
    for (auto _ : state) {
        printer.window->redraw();
        Fl::flush();
    }
    state.counters["paper_rows"] = printer.widget->h();
    printer.window->hide();
    Fl::wait(0);
}
BENCHMARK(BM_DrawScreenful)->Unit(benchmark::kMicrosecond);

} // namespace
