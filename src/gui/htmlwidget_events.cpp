// The dialog widget's events: activity, keys for a lone input, value checks, and the document
// following the pointer, with the movement after a fling.
#include "gui/htmlwidget.h"

#include "common/base/checksum.h"
#include "common/base/saturate.h"
#include "gui/html_signature.h"
#include "gui/widgets/digit_run.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace qorgui {

namespace {

// Velocities are measured over the newest samples of this many milliseconds.
constexpr int kVelocityWindowMs = 200;
// Key symbols up to this one are characters; the toolkit's special keys lie above it.
constexpr int kLastCharacterKey = 0xFEE7;

// The one input of the dialog that is neither a button nor an access key, when there is exactly one.
HtmlWidget::Input* lone_input(const HtmlWidget& dialog)
{
    HtmlWidget::Input* lone = nullptr;
    for (HtmlWidget::Input* input : dialog.inputs) {
        const HtmlWidget::ElementKind kind = dialog.element_kind(input);
        if (kind == HtmlWidget::ElementKind::Button || kind == HtmlWidget::ElementKind::Accesskey)
            continue;
        if (lone)
            return nullptr;
        lone = input;
    }
    return lone;
}

bool counts_as_activity(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT:
        return true;
    default:
        return false;
    }
}

// The largest offset of a document of size `doc` in a view of size `view`.
int largest_offset(int doc, int view)
{
    return qorhtml::saturate_int32(int64_t(doc) - view);
}

// A key that no focused widget took: with a single input (not counting buttons and access keys) it
// goes to that input, which then takes the focus. The input's action may replace the dialog.
int key_down(HtmlWidget& dialog)
{
    if (Fl::event_key() <= kLastCharacterKey) {
        HtmlWidget::Input* lone = lone_input(dialog);
        if (Fl_Widget* widget = dynamic_cast<Fl_Widget*>(lone)) {
            Fl_Widget_Tracker self(&dialog), field(widget);
            const int taken = widget->handle(FL_KEYBOARD);
            if (self.deleted())
                return 1;
            if (taken) {
                // the key ran an action that removed the input: it was used
                if (field.deleted())
                    return 1;
                lone->take_focus();
                if (self.deleted())
                    return 1;
            }
        }
    }
    return dialog.NavGroup::handle(FL_KEYBOARD);
}

} // namespace

int HtmlWidget::handle(int event)
{
    reset_digit_run(event, Fl::event_key());
    if (counts_as_activity(event))
        restart_timers();
    switch (event) {
    case FL_KEYBOARD:
        return key_down(*this);
    case FL_KEYUP: {
        // the value-change hook belongs to the application, which may replace the dialog
        Fl_Widget_Tracker self(this);
        check_values_changed(false);
        if (self.deleted())
            return 1;
        return NavGroup::handle(event);
    }
    case FL_PUSH: {
        if (scroll_flags == 0)
            return NavGroup::handle(event);
        remove_timeout(kinetic_timer, this);
        velocity.reset(Fl::event_x(), Fl::event_y());
        // a child's press may run an action (an immediate button) that replaces the dialog
        Fl_Widget_Tracker self(this);
        const int taken = NavGroup::handle(event);
        if (self.deleted())
            return 1;
        if (!taken)
            show_scroll_indicators();
        return 1;
    }
    case FL_DRAG: {
        velocity.add_sample(Fl::event_x(), Fl::event_y());
        show_scroll_indicators();
        const VelocityTracker::Sample move = velocity.newest();
        scroll_by(move.dx, move.dy);
        return 1;
    }
    case FL_RELEASE: {
        Fl_Widget_Tracker self(this);
        check_values_changed(false);
        if (self.deleted())
            return 1;
        velocity.add_sample(Fl::event_x(), Fl::event_y());
        const VelocityTracker::Sample move = velocity.newest();
        scroll_by(move.dx, move.dy);
        int vx = 0, vy = 0;
        velocity.velocity(vx, vy, kVelocityWindowMs);
        if (vx != 0 || vy != 0) {
            kinetic_x.start(scroll_x, vx);
            kinetic_y.start(scroll_y, vy);
            remove_timeout(kinetic_timer, this);
            add_timeout(KineticCurve::kStepSeconds, kinetic_timer, this);
        }
        return 1;
    }
    default:
        return NavGroup::handle(event);
    }
}

void HtmlWidget::kinetic_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    const double t = kinetic_progress(widget->velocity.last_time, now_ms());
    if (widget->scroll_flags & 2)
        widget->scroll_x =
            kinetic_limit(widget->kinetic_x.at(t), largest_offset(widget->zoomed_doc_width(), widget->w()));
    if (widget->scroll_flags & 1)
        widget->scroll_y =
            kinetic_limit(widget->kinetic_y.at(t), largest_offset(widget->zoomed_doc_height(), widget->h()));
    if (widget->scroll_flags == 0)
        return;
    widget->show_scroll_indicators();
    widget->damage(FL_DAMAGE_SCROLL);
    widget->redraw();
    if (t < 1.0)
        repeat_timeout(KineticCurve::kStepSeconds, kinetic_timer, data);
}

void HtmlWidget::check_values_changed(bool silent)
{
    if (!value_change_callback)
        return;
    unsigned crc = 0;
    for (Input* input : inputs) {
        if (input->name().empty())
            continue;
        // a radio's value is empty while it is not checked, so it adds nothing then
        // a signature counts by whether it has points: its value may be a file written on reading
        const std::optional<std::string> counted = signature_check_value(input);
        const std::string value = counted ? *counted : input->value();
        crc = qorhtml::crc32(value.data(), static_cast<int>(std::min<size_t>(value.size(), INT32_MAX)), crc);
    }
    if (crc == values_crc)
        return;
    // stored before the call-back, which may delete this widget or check again
    values_crc = crc;
    if (!silent)
        value_change_callback(this, value_change_data);
}

} // namespace qorgui
