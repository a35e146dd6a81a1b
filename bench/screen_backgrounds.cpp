// One drawing of a 240 x 320 dialog on the X display (flushed to the server) with a background
// picture tiled over it at zoom 1.5 (every tile a scaled copy), with a round-tiled border image
// around a box, and with a plain white page for comparison. The widget needs a display: run it
// through scripts/with-xvfb.sh. Each must stay well under 5 ms, a tenth of the timer period.
#include "common/base/base64.h"
#include "gui/htmlwidget.h"
#include "shown_dialog.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <string>

namespace {

using qorbench::shown_dialog;

// A 24 x 16 picture of stripes as a data URL (binary PPM, base64).
std::string stripes_url()
{
    std::string ppm = "P6\n24 16\n255\n";
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            ppm += char(x * 10);
            ppm += char(y * 15);
            ppm += char((x + y) % 2 ? 255 : 0);
        }
    std::string out(ppm.size() / 3 * 4 + 8, '\0');
    const int n = qorhtml::base64Encode(ppm.data(), int(ppm.size()), &out[0], int(out.size()));
    out.resize(std::size_t(n > 0 ? n : 0));
    return "data:image/x-portable-pixmap;base64," + out;
}

std::string page(int which)
{
    const std::string url = "url(" + stripes_url() + ")";
    switch (which) {
    case 0:
        return "<html><head><style>body { background-image: " + url +
               " }</style></head><body>tiled</body></html>";
    case 1:
        return "<html><body><div style=\"margin: 20px; border: 12px solid; height: 200px; "
               "border-image-source: " +
               url + "; border-image-slice: 4; border-image-repeat: round\">framed</div></body></html>";
    default:
        return "<html><body>plain</body></html>";
    }
}

// One full drawing of the window, flushed to the server.
void BM_DrawBackground(benchmark::State& state)
{
    qorgui::HtmlWidget* dialog = shown_dialog();
    if (!dialog) {
        state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
        return;
    }
    dialog->zoom = state.range(0) == 0 ? 1.5f : 1.0f;
    dialog->load_html(page(int(state.range(0))), ".", false);
    for (auto _ : state) {
        dialog->window()->redraw();
        Fl::flush();
        XSync(fl_display, False);
    }
}
BENCHMARK(BM_DrawBackground)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
