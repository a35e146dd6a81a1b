#include "gui/widgets/rounded_button.h"

#include "gui/widgets/digit_run.h"
#include "gui/widgets/pointer_handoff.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cstdint>

namespace qorgui {

namespace {

// Shift, Ctrl, Alt and Meta: with any of them held the space bar does not activate a button.
constexpr int kModifierMask = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;
static_assert(kModifierMask == 0x4D0000, "the modifier mask of the space bar");

// A time stamp of the layer's clock that is never 0, so that 0 can mean "none".
int stamp_now()
{
    return now_ms() | 1;
}

} // namespace

Fl_Widget_Tracker* RoundedButton::release_tracker = nullptr;

RoundedButton::RoundedButton(int x, int y, int w, int h, const char* label) : RoundedWidget(x, y, w, h, label)
{
    set_flag(SHORTCUT_LABEL);
}

void RoundedButton::draw_face()
{
    draw_rounded_box(value != 0, nullptr);
    draw_backdrop();
    if (labeltype() == FL_NORMAL_LABEL && value == 1) {
        // the label must stay readable on the pressed fill
        const Fl_Color fill = selection_color();
        const Fl_Color saved = labelcolor();
        labelcolor(fl_contrast(saved, fill));
        draw_label();
        labelcolor(saved);
    } else {
        draw_label();
    }
}

int RoundedButton::handle(int event)
{
    // the parents are being offered the press of a drag: everything is taken and ignored
    if (handing_off)
        return 1;
    switch (event) {
    case FL_PUSH:
        return handle_push();
    case FL_DRAG:
        return handle_drag(true);
    case FL_RELEASE:
        return handle_release();
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!Fl::visible_focus())
            return 0;
        refresh();
        return 1;
    case FL_KEYBOARD:
        return handle_keyboard();
    case FL_SHORTCUT:
        return handle_shortcut();
    default:
        return 0;
    }
}

void RoundedButton::take_focus_on_press()
{
    if (Fl::visible_focus() && handle(FL_FOCUS))
        Fl::focus(this);
}

int RoundedButton::handle_push()
{
    Fl_Widget_Tracker self(this);
    release_time_ms = 0;
    push_time_ms = stamp_now();
    // the widget that loses the focus may act on it
    take_focus_on_press();
    if (self.deleted())
        return 1;
    push_x = Fl::event_x();
    push_y = Fl::event_y();
    if (immediate) {
        do_callback();
        if (self.deleted())
            return 1;
    }
    return handle_drag(false);
}

int RoundedButton::handle_drag(bool real_drag)
{
    char pressed;
    if (Fl::event_inside(this)) {
        pressed = !old_value;
    } else {
        clear_changed();
        pressed = old_value;
    }
    if (pressed != value) {
        value = pressed;
        set_changed();
        refresh();
        if (when() & FL_WHEN_CHANGED) {
            Fl_Widget_Tracker self(this);
            do_callback();
            if (self.deleted())
                return 1;
        }
    }
    if (real_drag && handoff_due(int64_t(Fl::event_x()) - push_x, int64_t(Fl::event_y()) - push_y)) {
        // a parent that takes the drag gets the rest of the gesture: the press is void
        push_time_ms = 0;
        release_time_ms = 0;
        if (pointer_handoff(this, push_x, push_y, handing_off) == Handoff::Accepted)
            restore_look();
    }
    return 1;
}

void RoundedButton::restore_look()
{
    old_value = old_value ? 1 : 0;
    clear_changed();
    if (value != old_value) {
        value = old_value;
        refresh();
    }
    set_changed();
}

int RoundedButton::handle_release()
{
    release_time_ms = stamp_now();
    const int64_t rx = int64_t(Fl::event_x()) - x(), ry = int64_t(Fl::event_y()) - y();
    if (rx >= 0 && rx < w() && ry >= 0 && ry < h()) {
        release_x = static_cast<int>(rx);
        release_y = static_cast<int>(ry);
    }
    if (value == old_value) {
        if (when() & FL_WHEN_NOT_CHANGED)
            do_callback();
        return 1;
    }
    restore_look();
    // an immediate button fired on the press
    if (immediate)
        return 1;
    if (when() & FL_WHEN_CHANGED) {
        Fl_Widget_Tracker self(this);
        do_callback();
        if (self.deleted())
            return 1;
    }
    if (when() & FL_WHEN_RELEASE)
        do_callback();
    return 1;
}

int RoundedButton::handle_keyboard()
{
    if (Fl::focus() != this || Fl::event_key() != ' ' || (Fl::event_state() & kModifierMask))
        return 0;
    // the space bar is no digit: an unlimited button ends the run, a limited one keeps it
    count_digit_key(digit_limit, ' ');
    set_changed();
    return keyboard_activation();
}

int RoundedButton::handle_shortcut()
{
    const bool match =
        shortcut ? Fl::test_shortcut(static_cast<Fl_Shortcut>(shortcut)) != 0 : test_shortcut() != 0;
    if (!match)
        return 0;
    Fl_Widget_Tracker self(this);
    take_focus_on_press();
    if (self.deleted())
        return 1;
    // the key is taken, and does nothing, once the run is full
    if (!count_digit_key(digit_limit, Fl::event_key()))
        return 1;
    return keyboard_activation();
}

int RoundedButton::keyboard_activation()
{
    Fl_Widget_Tracker self(this);
    show_key_press();
    if (self.exists() && (when() & FL_WHEN_RELEASE))
        do_callback();
    return 1;
}

void RoundedButton::show_key_press()
{
    if (release_tracker) {
        // one pressed look at a time: the one being shown ends now
        Fl_Widget_Tracker* previous = release_tracker;
        remove_timeout(end_key_press, previous);
        end_key_press(previous);
    }
    clear_changed();
    old_value = 1;
    if (!value) {
        value = 1;
        refresh();
    }
    refresh();
    release_tracker = new Fl_Widget_Tracker(this);
    add_timeout(kKeyPressSeconds, end_key_press, release_tracker);
}

void RoundedButton::end_key_press(void* data)
{
    auto* tracker = static_cast<Fl_Widget_Tracker*>(data);
    if (tracker == release_tracker)
        release_tracker = nullptr;
    // a button deleted meanwhile is noticed by its tracker
    if (auto* button = static_cast<RoundedButton*>(tracker->widget())) {
        button->clear_changed();
        button->old_value = 0;
        if (button->value) {
            button->value = 0;
            button->refresh();
        }
        button->refresh();
    }
    delete tracker;
}

} // namespace qorgui
