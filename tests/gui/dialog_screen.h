#pragma once

#include "support/gui/gui_test_support.h"
#include "test_dialog.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <string>

namespace qortest {

// A window with a region group holding one dialog of the window's size, as the viewer shows it;
// the dialog measures with the toolkit's fonts.
struct Screen {
    explicit Screen(int w = 240, int h = 320);
    // Loads the page and shows it; the first drawing is done when this returns.
    void show(const std::string& html);
    // Damages the whole window and reads it once it is drawn again.
    Picture redraw();
    // Redraws only what the damage bits ask for and reads the window.
    Picture update(unsigned char bits);

    Fl_Double_Window window;
    Fl_Group region;
    TestDialog* dialog;
};

// A page with a style sheet and a body.
std::string page(const std::string& style, const std::string& body);

} // namespace qortest
