#include "gui/send_key.h"

#include "common/base/encoding.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/key_injection.h"
#include "gui/widgets/saved_key_event.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <cstdint>

namespace qorgui {

namespace {

// True while a synthetic key is delivered: a second one from a handler would save the first one's
// state as the one to restore.
bool delivering = false;

// The toolkit key symbol of a terminal key code.
int key_symbol(int code)
{
    switch (code) {
    case 8:
        return FL_BackSpace;
    case 9:
        return FL_Tab;
    case 13:
        return FL_Enter;
    case 16:
        return FL_Home;
    case 17:
        return FL_Left;
    case 18:
        return FL_Up;
    case 19:
        return FL_Right;
    case 20:
        return FL_Down;
    case 21:
        return FL_Page_Up;
    case 22:
        return FL_Page_Down;
    case 23:
        return FL_End;
    case 27:
        return FL_Escape;
    default:
        break;
    }
    if (code >= 128 && code <= 140)
        return FL_F + (code - 128);
    // an upper-case letter is its lower-case key with Shift (the state is set by the caller)
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 'a';
    return code;
}

// The nearest dialog widget among the widget and its parents.
HtmlWidget* dialog_of(Fl_Widget* widget)
{
    for (; widget; widget = widget->parent())
        if (auto* dialog = dynamic_cast<HtmlWidget*>(widget))
            return dialog;
    return nullptr;
}

// Both widgets still exist (a null dialog is none to lose).
bool alive(Fl_Widget_Tracker& target, Fl_Widget_Tracker* dialog)
{
    return target.exists() && (!dialog || dialog->exists());
}

// Offers the event to the target and then to each parent until one takes it. Stops when a handler
// deleted the target or the dialog; `gone` tells so.
int offer(int event, Fl_Widget* target, Fl_Widget_Tracker& target_tracker, Fl_Widget_Tracker* dialog_tracker,
          bool& gone)
{
    for (Fl_Widget* widget = target; widget; widget = widget->parent()) {
        Fl::e_number = event;
        const int taken = widget->handle(event);
        if (!alive(target_tracker, dialog_tracker)) {
            gone = true;
            return taken;
        }
        if (taken)
            return taken;
    }
    return 0;
}

// Clears the guard and the injection flag however delivery ends.
class Delivery {
public:
    Delivery()
    {
        delivering = true;
        key_injection_active = true;
    }
    ~Delivery()
    {
        key_injection_active = false;
        delivering = false;
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

} // namespace

void send_key(int code, Fl_Widget* target)
{
    if (!target)
        target = Fl::focus();
    if (!target || !target->visible_r() || delivering)
        return;
    // declared in this order: the event state is put back before the flags are cleared
    Delivery delivery;
    SavedKeyEvent saved;
    char text[8] = {};
    const size_t length = qorhtml::encodeUtf8(static_cast<uint32_t>(code) & 0xFFFFu, text);
    Fl::e_keysym = Fl::e_original_keysym = key_symbol(code);
    Fl::e_text = text;
    Fl::e_length = static_cast<int>(length);
    Fl::e_state = code >= 'A' && code <= 'Z' ? FL_SHIFT : 0;

    // An action run by the key may replace the dialog (Enter on a field whose action loads the
    // next page): nothing is offered to a widget that may be gone.
    HtmlWidget* dialog = dialog_of(target);
    Fl_Widget_Tracker target_tracker(target);
    Fl_Widget_Tracker dialog_tracker(dialog);
    Fl_Widget_Tracker* dialog_alive = dialog ? &dialog_tracker : nullptr;
    bool gone = false;
    const int taken = offer(FL_KEYBOARD, target, target_tracker, dialog_alive, gone);
    if (gone)
        return;
    offer(taken ? FL_KEYUP : FL_SHORTCUT, target, target_tracker, dialog_alive, gone);
    if (gone || !dialog)
        return;
    Fl::e_number = FL_KEYUP;
    dialog->handle(FL_KEYUP);
}

} // namespace qorgui
