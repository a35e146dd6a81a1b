// Scrolling on the X display, each step flushed to the server: one step of a fling in a scroll
// area of 1,000 rows; one drag step and one step of a fling of a dialog of 1,000 lines (the dialog
// itself scrolls) and of a menu list of 500 options. A step is the offset on the curve or the
// pointer's move, and the repainting it causes. The widget needs a display: run it through
// scripts/with-xvfb.sh. A step must stay well under 5 ms, a tenth of the timer period.
#include "gui/html_menu.h"
#include "gui/htmlwidget.h"
#include "gui/htmlwidget_scroll_area.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/timer.h"
#include "shown_dialog.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <string>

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

using Menu = qorgui::HtmlWidget::HtmlMenu;

// A dialog of 1,000 lines, taller than the widget: the dialog scrolls.
std::string lines(int count)
{
    std::string out = "<html><body>";
    for (int i = 0; i < count; ++i)
        out += "<div>line " + std::to_string(i) + " of the dialog, a little longer than a word</div>";
    return out + "</body></html>";
}

// A menu list of `count` options, ten rows in view.
std::string menuList(int count)
{
    std::string out = "<html><head><style>body { margin: 0 } select { width: 220px; font-size: 16px;"
                      " border: 2px solid #808080; border-radius: 6px }</style></head><body>"
                      "<select size=10 name=m>";
    for (int i = 0; i < count; ++i)
        out += "<option value=v" + std::to_string(i) + ">option " + std::to_string(i) + "</option>";
    return out + "</select></body></html>";
}

// The shown dialog with `html` loaded and drawn; null (the benchmark skipped) without a display.
qorgui::HtmlWidget* loaded(benchmark::State& state, const std::string& html)
{
    qorgui::HtmlWidget* dialog = qorbench::shown_dialog();
    if (!dialog) {
        state.SkipWithError("no X display: run through scripts/with-xvfb.sh");
        return nullptr;
    }
    dialog->load_html(html, ".", false);
    dialog->window()->redraw();
    Fl::flush();
    return dialog;
}

// The repainting a step caused, on the screen.
void flushed()
{
    Fl::flush();
    XSync(fl_display, False);
}

// The first menu list of the dialog; null (the benchmark skipped) when there is none.
Menu* menuOf(benchmark::State& state, qorgui::HtmlWidget* dialog)
{
    for (auto* input : dialog->inputs)
        if (auto* menu = dynamic_cast<Menu*>(input))
            return menu;
    state.SkipWithError("no menu list");
    return nullptr;
}

// Drag steps of 12 pixels up and down in turn, from the middle of the dialog (range(0) 0) or of
// the menu list (1); the pointer is pressed before the loop and released after it.
void BM_DragStep(benchmark::State& state)
{
    const bool onMenu = state.range(0) == 1;
    state.SetLabel(onMenu ? "menu list of 500 options" : "dialog of 1,000 lines");
    qorgui::HtmlWidget* dialog = loaded(state, onMenu ? menuList(500) : lines(1000));
    if (!dialog)
        return;
    int x = 120, y = 160;
    Menu* menu = nullptr;
    if (onMenu) {
        if (!(menu = menuOf(state, dialog)))
            return;
        menu->scroll_y = 4000; // far from both ends
        x = menu->x() + menu->w() / 2;
        y = menu->y() + menu->h() / 2;
    } else {
        dialog->scroll_y = dialog->zoomed_doc_height() / 2;
    }
    flushed();
    qorgui::EventDriver driver(dialog->window());
    driver.press(x, y);
    // the first move must scroll, or the loop would time nothing
    const double before = menu ? menu->scroll_y : dialog->scroll_y;
    driver.drag(x, y - 12);
    if ((menu ? menu->scroll_y : dialog->scroll_y) == before) {
        driver.release(x, y - 12);
        return state.SkipWithError("the drag does not scroll");
    }
    int step = 1;
    for (auto _ : state) {
        driver.drag(x, y + (++step % 2 ? -12 : 0));
        flushed();
    }
    driver.release(x, y);
    if (menu)
        qorgui::remove_timeout(Menu::fling_timer, menu);
    qorgui::remove_timeout(qorgui::HtmlWidget::kinetic_timer, dialog);
    flushed();
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One step of a fling of 3000 pixels a second half-way through its curve, of the dialog (range(0)
// 0) or of the menu list (1).
void BM_FlingStep(benchmark::State& state)
{
    const bool onMenu = state.range(0) == 1;
    state.SetLabel(onMenu ? "menu list of 500 options" : "dialog of 1,000 lines");
    qorgui::HtmlWidget* dialog = loaded(state, onMenu ? menuList(500) : lines(1000));
    if (!dialog)
        return;
    if (onMenu) {
        Menu* menu = menuOf(state, dialog);
        if (!menu || menu->scroll_flags == 0)
            return state.SkipWithError("the menu list does not scroll");
        menu->kinetic_y.start(4000, -3000);
        for (auto _ : state) {
            menu->tracker.last_time = qorgui::now_ms() - 375;
            Menu::fling_timer(menu);
            qorgui::remove_timeout(Menu::fling_timer, menu);
            flushed();
        }
        return;
    }
    if (dialog->scroll_flags == 0)
        return state.SkipWithError("the dialog does not scroll");
    dialog->kinetic_y.start(dialog->zoomed_doc_height() / 2, -3000);
    for (auto _ : state) {
        dialog->velocity.last_time = qorgui::now_ms() - 375;
        qorgui::HtmlWidget::kinetic_timer(dialog);
        qorgui::remove_timeout(qorgui::HtmlWidget::kinetic_timer, dialog);
        flushed();
    }
}
BENCHMARK(BM_FlingStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
