// The sample dialogs loaded, laid out and drawn through the dialog widget on the X display (the
// toolkit's fonts and drawing, the double buffer copied to the window, the server synchronised)
// beside the same work through the device-less stub back end, in one run. The widget needs a
// display: run it through scripts/with-xvfb.sh.
#include "common/stub/stub_backend.h"
#include "dialog_bench.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/toolkit_leaks.h"
#include "shown_dialog.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

extern "C" const char* __lsan_default_suppressions()
{
    return qorgui::toolkit_leak_suppressions();
}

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

} // namespace
