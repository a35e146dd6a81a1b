#pragma once

#include <FL/Fl_Group.H>

namespace qorgui {

// The group the dialog widget and its scroll areas derive from. Shortcut events go to the
// children without the standard group's fallback that turns an unhandled Enter into a move of
// the keyboard focus: Enter is left to the dialog's own key handling.
class NavGroup : public Fl_Group {
public:
    NavGroup(int x, int y, int w, int h, const char* label = nullptr) : Fl_Group(x, y, w, h, label) {}

    // FL_SHORTCUT: children that take events and contain the pointer first, then the others, each
    // pass from the last child to the first; 1 when one takes it, else 0. Other events: the group's.
    int handle(int event) override;
};

} // namespace qorgui
