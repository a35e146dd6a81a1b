/*
 * Copies the toolkit's key event globals one by one; the event text is kept as a pointer, so its
 * characters must stay intact until the destructor restores it.
 */
#include "gui/widgets/saved_key_event.h"

#include <FL/Fl.H>

namespace qorgui {

SavedKeyEvent::SavedKeyEvent()
    : keysym_(Fl::e_keysym), original_keysym_(Fl::e_original_keysym), text_(Fl::e_text),
      length_(Fl::e_length), state_(Fl::e_state), number_(Fl::e_number)
{
}

SavedKeyEvent::~SavedKeyEvent()
{
    Fl::e_keysym = keysym_;
    Fl::e_original_keysym = original_keysym_;
    Fl::e_text = text_;
    Fl::e_length = length_;
    Fl::e_state = state_;
    Fl::e_number = number_;
}

} // namespace qorgui
