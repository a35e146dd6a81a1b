/*
 * Sorts the key presses of an input field that sits in a table: navigation keys become cell steps
 * for nav_hook, the rest reach the field.
 */
#include "kbd_nav_widget.h"

#include <FL/Fl.H>

namespace panelscope {

// Shift reverses Tab and Enter but makes no difference to Up and Down.
std::optional<NavStep> kbd_nav_step(int key, bool shift)
{
    switch (key) {
    case FL_Tab:
        return NavStep{shift ? -1 : 1, 0};
    case FL_Enter:
    case FL_KP_Enter:
        return NavStep{0, shift ? -1 : 1};
    case FL_Up:
        return NavStep{0, -1};
    case FL_Down:
        return NavStep{0, 1};
    default:
        return std::nullopt;
    }
}

template <class T> int KbdNavWidget<T>::handle(int event)
{
    if (nav_hook && event == FL_KEYBOARD) {
        if (const std::optional<NavStep> step =
                kbd_nav_step(Fl::event_key(), Fl::event_state(FL_SHIFT) != 0)) {
            nav_hook(nav_data, step->dx, step->dy);
            // Reporting the key as used keeps Tab from also moving the toolkit's focus.
            return 1;
        }
    }
    return T::handle(event);
}

template class KbdNavWidget<Fl_Input>;
template class KbdNavWidget<Fl_Int_Input>;

} // namespace panelscope
