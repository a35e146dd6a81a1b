#pragma once

#include "gui/pin/pin_input_state.h"
#include "gui/pin_timeouts/layer_timeouts.h"
#include "gui/widgets/manual_clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qortest {

// Puts the calling thread on the GUI log channel, as the toolkit thread is.
struct GuiLogChannel {
    GuiLogChannel();
};

// A PIN field driven as its toolkit widget drives it: the poll on the layer's manual clock, the field text,
// the BackSpace sent to the dialog, and the callback that runs an action through the dialog's
// command interpreter (which stops every PIN field first).
class PinFieldHarness {
public:
    explicit PinFieldHarness(const qorgui::PinSettings& settings = qorgui::PinSettings());
    PinFieldHarness(const PinFieldHarness&) = delete;
    PinFieldHarness& operator=(const PinFieldHarness&) = delete;

    // The widget's first draw.
    void draw() { state->drawn = true; }
    // Moves the clock; due polls run.
    void advance(int ms) { clock.advance(ms); }

    GuiLogChannel channel;
    qorgui::ManualClock clock;
    qorgui::WidgetTimeout poll_timer;
    std::unique_ptr<qorgui::PinInputState> state;

    bool visible = true;
    std::string text;                        // the field's text as shown
    std::string element_action = "return 0"; // the element's own action
    bool stop_on_action = true;              // the command interpreter stops the field
    std::vector<std::string> actions;        // actions the callback ran
    int backspaces = 0;                      // BackSpace keys sent to the dialog
    int declined_backspaces = 0;             // of those, declined by the field (reaching the dialog)
    int key_activities = 0;
    int beeps = 0;
    int polls = 0;
    // What the dialog does with a BackSpace that reaches it (for example delete the field).
    std::function<void()> on_backspace;

private:
    static void poll_pin(void* harness);
    void poll();
    void apply(qorgui::PinPoll result);
};

} // namespace qortest
