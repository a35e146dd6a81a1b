// A shown window holding one dialog of 240 x 320, for the suites that probe what a page draws.
#pragma once

#include "test_dialog.h"

#include "support/gui/gui_test_support.h"

#include <FL/Fl_Double_Window.H>

#include <gtest/gtest.h>

#include <string>

namespace qortest {

struct PageScreen {
    PageScreen() : window(240, 320)
    {
        dialog = new TestDialog(0, 0, 240, 320, false);
        window.add(dialog);
        window.end();
    }
    // Loads the body on white, without margins on the body or its boxes, shows it and reads it back.
    Picture show(const std::string& body)
    {
        dialog->load_html("<html><head><style>body { margin: 0; background-color: #ffffff } div { margin: 0 }"
                          "</style></head><body>" +
                              body + "</body></html>",
                          ".", false);
        EXPECT_TRUE(show_and_wait(window));
        EXPECT_TRUE(redraw_and_wait(window));
        return read_window(window);
    }
    Fl_Double_Window window;
    TestDialog* dialog;
};

} // namespace qortest
