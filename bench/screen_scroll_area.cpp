// One step of a fling in a scroll area of 1,000 rows on the X display: the step's offset on the
// curve and the dialog's repainting of the area (flushed to the server). The widget needs a
// display: run it through scripts/with-xvfb.sh. A step must stay well under 5 ms, a tenth of the
// timer period.
#include "gui/htmlwidget.h"
#include "gui/htmlwidget_scroll_area.h"
#include "gui/widgets/timer.h"
#include "gui/widgets/toolkit_leaks.h"
#include "shown_dialog.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return qorgui::toolkit_leak_suppressions();
}

namespace {

using Area = qorgui::HtmlWidget::HtmlScrollArea;

std::string rows(int count)
{
    std::string out =
        "<html><body><div name='list' style='overflow:auto;height:280px;border:2px solid #000000;"
        "border-radius:8px'>";
    for (int i = 0; i < count; ++i)
        out += "<div style='height:20px'>row " + std::to_string(i) + "</div>";
    return out + "</div></body></html>";
}

void BM_KineticStep(benchmark::State& state)
{
    qorgui::HtmlWidget* dialog = qorbench::shown_dialog();
    if (!dialog) {
        state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
        return;
    }
    dialog->load_html(rows(1000), ".", false);
    dialog->window()->redraw();
    Fl::flush();
    Area* area = dialog->scroll_areas["list"];
    if (!area || area->scrollbars == 0) {
        state.SkipWithError("the list does not scroll");
        return;
    }
    // a fling of 3000 pixels a second half-way through its curve
    area->kinetic_y.start(5000, -3000);
    for (auto _ : state) {
        area->tracker.last_time = qorgui::now_ms() - 375;
        Area::kinetic_timer(area);
        qorgui::remove_timeout(Area::kinetic_timer, area);
        Fl::flush();
        XSync(fl_display, False);
    }
}
BENCHMARK(BM_KineticStep)->Unit(benchmark::kMillisecond);

} // namespace
