#include "gui/widgets/pointer_handoff.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <cstdlib>

namespace qorgui {

namespace {

// Threshold of the sum |dx - dy| + |dx + dy| + |dx| + |dy|.
constexpr int64_t kHandoffDistance = 74;

// Sets the event position (and the root position with it) to (x, y) for the life of the object.
class MovedEventPosition {
public:
    MovedEventPosition(int x, int y) : x_(Fl::e_x), y_(Fl::e_y), x_root_(Fl::e_x_root), y_root_(Fl::e_y_root)
    {
        Fl::e_x_root += x - Fl::e_x;
        Fl::e_y_root += y - Fl::e_y;
        Fl::e_x = x;
        Fl::e_y = y;
    }
    ~MovedEventPosition()
    {
        Fl::e_x = x_;
        Fl::e_y = y_;
        Fl::e_x_root = x_root_;
        Fl::e_y_root = y_root_;
    }
    MovedEventPosition(const MovedEventPosition&) = delete;
    MovedEventPosition& operator=(const MovedEventPosition&) = delete;

private:
    int x_, y_, x_root_, y_root_;
};

} // namespace

bool handoff_due(int64_t dx, int64_t dy)
{
    // event coordinates are ints: these sums cannot overflow in 64 bits
    return std::llabs(dx - dy) + std::llabs(dx + dy) + std::llabs(dx) + std::llabs(dy) > kHandoffDistance;
}

Handoff pointer_handoff(Fl_Widget* widget, int push_x, int push_y, bool& handing_off)
{
    if (!handoff_due(int64_t(Fl::event_x()) - push_x, int64_t(Fl::event_y()) - push_y))
        return Handoff::NotDue;
    Fl_Widget_Tracker self(widget);
    Handoff result = Handoff::Refused;
    {
        MovedEventPosition at_press(push_x, push_y);
        handing_off = true;
        for (Fl_Widget* parent = widget->parent(); parent;) {
            Fl_Widget_Tracker alive(parent);
            const int taken = parent->handle(FL_PUSH);
            if (self.deleted())
                return Handoff::Deleted;
            // a parent that vanished (and left the widget) can neither be pushed nor walked past
            if (alive.deleted())
                break;
            if (taken) {
                Fl::pushed(parent);
                result = Handoff::Accepted;
                break;
            }
            parent = parent->parent();
        }
    }
    handing_off = false;
    return result;
}

} // namespace qorgui
