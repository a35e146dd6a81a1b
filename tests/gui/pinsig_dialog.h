#pragma once

#include "gui/html_pin.h"
#include "gui/html_signature.h"
#include "gui/widgets/manual_clock.h"
#include "ipc/json.h"
#include "support/gui/gui_test_support.h"
#include "test_dialog.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <functional>
#include <string>
#include <vector>

// A dialog on an X display whose PIN and signature elements come from the dialog's input factory
// (the other kinds stay TestInputs; the action runs through the dialog, which stops every PIN field
// before it reports one); PIN training reads the test's keypad. The window, the layer's manual
// clock, the stub pad and a notification recorder come with it.
namespace qortest {

class PinSigDialog : public TestDialog {
public:
    PinSigDialog(int x, int y, int w, int h);

    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;

    // The first input of a class, null when there is none.
    template <class T> T* first() const
    {
        for (Input* input : inputs)
            if (auto* found = dynamic_cast<T*>(input))
                return found;
        return nullptr;
    }

    // The PIN training keypad: rectangles and codes of the live key widgets.
    std::function<std::vector<qorgui::PinKey>()> keypad;
};

// Pixels within `tolerance` of a colour on every channel, within a widget's rectangle.
int count_pixels(const Picture& picture, const Fl_Widget& widget, uint32_t rgb, int tolerance = 0);

struct PinSigScreen {
    explicit PinSigScreen(int w = 240, int h = 200);
    ~PinSigScreen();
    PinSigScreen(const PinSigScreen&) = delete;
    PinSigScreen& operator=(const PinSigScreen&) = delete;

    // Loads the page and shows it; the first drawing is done when this returns.
    void show(const std::string& html);
    // Moves the manual clock; due polls and dwells run.
    void advance(int ms) { clock.advance(ms); }
    // Redraws the window and reads its pixels back.
    Picture redraw_picture();
    // Delivers a pointer event at window coordinates through the toolkit's dispatch.
    void pointer(int event, int x, int y);

    qorgui::ManualClock clock;
    Fl_Double_Window window;
    Fl_Group region;
    PinSigDialog* dialog;                   // null once an action deleted it
    bool delete_on_action = false;          // the application replaces the dialog when an action arrives
    std::vector<std::string> actions;       // actions that reached the application
    std::vector<std::string> notifications; // "NAME PARAMETER" of every PIN notification
    int value_checks = 0;                   // value-change hook calls
};

} // namespace qortest
