// One shown window with one dialog widget of 240 x 320 for a whole benchmark run.
#pragma once

#include "gui/htmlwidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <X11/Xlib.h>

namespace qorbench {

// The dialog, made and shown at the first call; null without a display.
inline qorgui::HtmlWidget* shown_dialog()
{
    static qorgui::HtmlWidget* dialog = []() -> qorgui::HtmlWidget* {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        XCloseDisplay(display);
        auto* window = new Fl_Double_Window(0, 0, 240, 320, "bench");
        auto* widget = new qorgui::HtmlWidget(0, 0, 240, 320);
        window->add(widget);
        window->end();
        window->show();
        while (!window->visible() || window->damage())
            Fl::wait(0.01);
        return widget;
    }();
    return dialog;
}

} // namespace qorbench
