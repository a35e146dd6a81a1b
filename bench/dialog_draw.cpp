// The sample dialogs loaded, laid out and drawn through the dialog widget on the X display (the
// toolkit's fonts and drawing, the double buffer copied to the window, the server synchronised)
// beside the same work through the device-less stub back end, in one run; then the menu dialog and
// a receipt of 200 lines with load and layout apart from a full redraw, and the widget's load over
// the stub's (`widget_over_stub`; the stub's rounds run first). The widget needs a display: run it
// through scripts/with-xvfb.sh.
#include "common/stub/stub_backend.h"
#include "dialog_bench.h"
#include "gui/htmlwidget.h"
#include "shown_dialog.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using qorbench::shown_dialog;

// Load + layout + one full drawing of the window, flushed to the server.
void BM_DialogWidget(benchmark::State& state)
{
    const std::string html = qorbench::dialogOf(state);
    qorgui::HtmlWidget* dialog = shown_dialog();
    if (html.empty())
        return;
    if (!dialog) {
        state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
        return;
    }
    for (auto _ : state) {
        dialog->load_html(html, QOR_DIALOG_DIR, false);
        dialog->window()->redraw();
        Fl::flush();
        XSync(fl_display, False);
    }
}
BENCHMARK(BM_DialogWidget)->DenseRange(0, 5);

// Load + layout + one drawing walk into the stub back end's drawing log.
void BM_DialogStub(benchmark::State& state)
{
    const std::string html = qorbench::dialogOf(state);
    if (html.empty())
        return;
    qorhtml::StubBackend engine(240, 320);
    for (auto _ : state) {
        engine.load(html, QOR_DIALOG_DIR, false);
        engine.draw(0, 0);
        benchmark::DoNotOptimize(engine.draw_log().calls.size());
        engine.clear_draw_log();
    }
}
BENCHMARK(BM_DialogStub)->DenseRange(0, 5);

// Argument 0: the sample menu dialog; 1: a receipt of 200 lines (a heading, item lines with their
// prices floated right, a total).
std::string pageOf(benchmark::State& state)
{
    if (state.range(0) == 0) {
        state.SetLabel("menu");
        return qorbench::readDialog("menu");
    }
    state.SetLabel("receipt of 200 lines");
    std::string html = "<html><body><div style='text-align:center;font-weight:bold'>CORNER SHOP</div><hr>";
    char line[128];
    for (int i = 0; i < 200; ++i) {
        std::snprintf(line, sizeof line, "<div>%d x Item %d<span style='float:right'>%d.%02d</span></div>",
                      1 + i % 4, i, 1 + i % 17, (i * 37) % 100);
        html += line;
    }
    return html + "<hr><div style='font-weight:bold'>TOTAL 1234.56</div></body></html>";
}

// Mean wall time of the loop's iterations, in seconds; `after` runs after each step with the timer
// paused, outside the time.
template <typename Step, typename After> double timed(benchmark::State& state, Step step, After after)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

double g_stubLoad[2] = {0, 0}; // the stub's mean load, by argument

// Load and layout alone through the stub back end. Its drawing log (layout's font calls) is emptied
// after each load, outside the time: a screen back end keeps no such log, and a log grown over
// thousands of loads would make each load pay for its growth.
void BM_StubLoad(benchmark::State& state)
{
    const std::string html = pageOf(state);
    qorhtml::StubBackend engine(240, 320);
    g_stubLoad[state.range(0)] = timed(
        state, [&] { engine.load(html, QOR_DIALOG_DIR, false); }, [&] { engine.clear_draw_log(); });
}
BENCHMARK(BM_StubLoad)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Load and layout alone through the dialog widget: barcodes, build, style, layout with the
// toolkit's font metrics, the form elements' widgets.
void BM_WidgetLoad(benchmark::State& state)
{
    const std::string html = pageOf(state);
    qorgui::HtmlWidget* dialog = shown_dialog();
    if (!dialog)
        return state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
    const double load = timed(
        state, [&] { dialog->load_html(html, QOR_DIALOG_DIR, false); }, [] {});
    if (g_stubLoad[state.range(0)] > 0)
        state.counters["widget_over_stub"] = load / g_stubLoad[state.range(0)];
}
BENCHMARK(BM_WidgetLoad)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One drawing walk of the loaded document into the stub back end's log.
void BM_StubDraw(benchmark::State& state)
{
    const std::string html = pageOf(state);
    qorhtml::StubBackend engine(240, 320);
    engine.load(html, QOR_DIALOG_DIR, false);
    for (auto _ : state) {
        engine.draw(0, 0);
        benchmark::DoNotOptimize(engine.draw_log().calls.size());
        engine.clear_draw_log();
    }
}
BENCHMARK(BM_StubDraw)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A full redraw of the loaded dialog: the whole window damaged, drawn into the double buffer,
// copied to the window, the server synchronised.
void BM_WidgetRedraw(benchmark::State& state)
{
    const std::string html = pageOf(state);
    qorgui::HtmlWidget* dialog = shown_dialog();
    if (!dialog)
        return state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
    dialog->load_html(html, QOR_DIALOG_DIR, false);
    Fl::flush();
    for (auto _ : state) {
        dialog->window()->redraw();
        Fl::flush();
        XSync(fl_display, False);
    }
}
BENCHMARK(BM_WidgetRedraw)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
