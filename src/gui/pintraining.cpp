#include "gui/pintraining.h"

#include "gui/htmlwidget.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <utility>

namespace qorgui {

PinTraining::PinTraining(int x, int y, int w, int h, KeySource keys)
    : Fl_Widget(x, y, w, h), keys(std::move(keys)), state(dwell)
{
    state.monotonic = monotonic_now;
}

PinTraining::~PinTraining()
{
    // the dwell call-back does not need the widget, but a dwell armed by a widget of a dialog
    // that is gone must not announce a key of the next one
    if (state.current_key >= 0)
        dwell.remove();
}

void PinTraining::draw()
{
    if (resizing)
        return;
    resizing = true;
    for (Fl_Group* parent = this->parent(); parent; parent = parent->parent())
        if (auto* dialog = dynamic_cast<HtmlWidget*>(parent)) {
            resize(dialog->x(), dialog->y(), dialog->w(), dialog->h());
            return;
        }
}

void PinTraining::resize(int x, int y, int w, int h)
{
    resizing = false;
    Fl_Widget::resize(x, y, w, h);
}

int PinTraining::handle(int event)
{
    // only a press or a drag looks for the key under the finger
    std::vector<PinKey> live;
    if ((event == FL_PUSH || event == FL_DRAG) && keys)
        live = keys();
    const TrainingResult result = state.handle(event, Fl::event_x(), Fl::event_y(), live);
    if (result.fire_callback) {
        // the cancel key's action may replace the dialog: nothing of the widget is touched afterwards
        Fl_Widget_Tracker self(this);
        do_callback();
        if (self.deleted())
            return 1;
    }
    return result.handled ? result.handled : Fl_Widget::handle(event);
}

} // namespace qorgui
