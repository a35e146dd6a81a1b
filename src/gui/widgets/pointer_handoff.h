#pragma once

#include <cstdint>

class Fl_Widget;

namespace qorgui {

// How a hand-off of the pointer ended.
enum class Handoff {
    NotDue,   // the pointer has not moved far enough from the press
    Refused,  // no parent took the press
    Accepted, // a parent took it and is now the toolkit's pushed widget
    Deleted,  // the widget was deleted meanwhile (a parent's press ran an action): touch nothing
};

// Whether a drag of (dx, dy) from the press is handed on: |dx - dy| + |dx + dy| + |dx| + |dy| > 74,
// that is 3 max(|dx|, |dy|) + min(|dx|, |dy|) > 74: 25 pixels straight, 19 diagonally.
bool handoff_due(int64_t dx, int64_t dy);

// Hands a drag that started on a control inside a scrolling parent to that parent, so that the
// content scrolls with the pointer instead. During FL_DRAG, when handoff_due holds for the event
// position against the press (push_x, push_y): the event position becomes the press position,
// handing_off is true while the parents, from the nearest up, are each sent FL_PUSH; the first
// that takes it becomes Fl::pushed and receives the rest of the drag and the release. The event
// position is restored and handing_off cleared afterwards (unless the widget is gone).
Handoff pointer_handoff(Fl_Widget* widget, int push_x, int push_y, bool& handing_off);

} // namespace qorgui
