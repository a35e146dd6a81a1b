/*
 * The destructor is defined here because the unique_ptr member needs PrinterWindow complete;
 * viewer_of relies on the top window's user data being a Viewer.
 */
#include "viewer.h"

#include "viewer/printer/printer_window.h"

#include <FL/Fl_Window.H>

namespace panelscope {

Viewer::Viewer() = default;

Viewer::~Viewer() = default;

Viewer& viewer_of(Fl_Widget* widget)
{
    return *static_cast<Viewer*>(widget->top_window()->user_data());
}

} // namespace panelscope
