// The sample dialogs loaded, laid out and drawn through the dialog widget on the X display (the
// toolkit's fonts and drawing, the double buffer copied to the window, the server synchronised)
// beside the same work through the device-less stub back end, in one run. The widget needs a
// display: run it through scripts/with-xvfb.sh.
#include "common/stub/stub_backend.h"
#include "dialog_bench.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/toolkit_leaks.h"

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

// One shown window with one dialog widget of 240 x 320 for the whole run; null without a display.
qorgui::HtmlWidget* shown_dialog()
{
    static qorgui::HtmlWidget* dialog = []() -> qorgui::HtmlWidget* {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        XCloseDisplay(display);
        auto* window = new Fl_Double_Window(0, 0, 240, 320, "bench");
        auto* widget = new qorgui::HtmlWidget(0, 0, 240, 320);
        window->add(widget);
        window->end();
        window->show();
        while (!window->visible() || window->damage())
            Fl::wait(0.01);
        return widget;
    }();
    return dialog;
}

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
