#include "gui/widgets/nav_group.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace qorgui {

namespace {

// Offers the shortcut to one child; a window child sees the pointer in its own coordinates.
int send_shortcut(Fl_Widget* child)
{
    if (child->type() < FL_WINDOW)
        return child->handle(FL_SHORTCUT);
    const int saved_x = Fl::e_x, saved_y = Fl::e_y;
    Fl::e_x -= child->x();
    Fl::e_y -= child->y();
    const int taken = child->handle(FL_SHORTCUT);
    Fl::e_x = saved_x;
    Fl::e_y = saved_y;
    return taken;
}

// Inactive, hidden and output-only children take no shortcut.
bool takes_part(const Fl_Widget* child)
{
    return child->active() && child->visible() && !child->output();
}

} // namespace

int NavGroup::handle(int event)
{
    if (event != FL_SHORTCUT)
        return Fl_Group::handle(event);
    // A child's shortcut may run an action that deletes children or this group (a dialog that is
    // replaced): the array is indexed afresh at each step, and nothing is touched once the group
    // is gone.
    Fl_Widget_Tracker self(this);
    for (int pass = 0; pass < 2; ++pass) {
        const bool under_pointer = pass == 0;
        for (int i = children(); i-- > 0;) {
            if (i >= children())
                continue;
            Fl_Widget* c = child(i);
            if (!takes_part(c) || (Fl::event_inside(c) != 0) != under_pointer)
                continue;
            const int taken = send_shortcut(c);
            if (taken || self.deleted())
                return taken ? 1 : 0;
        }
    }
    // an unhandled Enter stays unhandled: no focus move
    return 0;
}

} // namespace qorgui
