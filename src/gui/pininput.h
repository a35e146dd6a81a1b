#pragma once

#include "gui/htmlwidget.h"
#include "gui/pin/pin_input_state.h"
#include "gui/pin_entry.h"
#include "gui/pin_timeouts/layer_timeouts.h"
#include "gui/widgets/rounded_input.h"

#include <cstdint>
#include <string>

namespace qorgui {

// The dialog's PIN keypad: the buttons that carry a "pinkey" and their key codes.
using PinKeyList = decltype(HtmlWidget::pin_keys);

// The PIN field: a rounded text field that never sees the PIN. The digits are typed at the PIN
// pad, which the field polls on a timer (PinInputState does the polling logic); the field shows
// one mask character per digit, takes every key so that none reaches other widgets, and ends the
// entry by firing its callback with the element's action, or with a failure action. The value is
// the digit count, or a word for how the entry ended. Toolkit thread only.
class PinInput : public RoundedInput, public PinEntry {
public:
    // Prepares the pad (maximum digit count) and polls it 0.2 s from now.
    PinInput(int x, int y, int w, int h, int min_digits, int max_digits, int algorithm, uint16_t mask_char,
             int bypass, bool auto_enter, bool clear_all, PinKeyList* pin_keys, bool navigator);
    // Polling ends and an active entry is cancelled at the pad (the state's destructor).
    ~PinInput() override;

    // The caret takes the widget colour (so it cannot be seen), then the field draws as a text
    // field; the first draw lets the entry start.
    void draw() override;
    // Key down and key up are taken (1), except the field's own BackSpace (0); other events are the
    // text field's.
    int handle(int event) override;
    // Gaining the focus shows nothing.
    void focus_in() override { focus_out(); }

    // Cancels at the pad and gives it the maximum digit count.
    void prepare() { state.prepare(); }
    // Cancels an active entry at the pad and publishes "cancel".
    void cancel_pin() { state.cancel_pin(); }
    // The dialog is done with the field: no further poll, an active entry cancelled.
    void stop() override { state.stop(); }
    // The poll's timer call-back; the datum is the field.
    static void poll_pin(void* field);

    PinKeyList* pin_keys;
    // the poll's timeout, bound to poll_pin with this field; declared before the state, which uses
    // it until its destruction
    WidgetTimeout poll_timer;
    // value, mask character, bypass, settings, active, result action, drawn, sending_backspace
    PinInputState state;

private:
    // Carries out what a poll asked for; false when the field went away meanwhile.
    bool carry_out(PinPoll poll);
    // Sends BackSpace down and up to the top-level window with the field declining it, so that the
    // dialog's shortcuts see it; false when the field went away.
    bool send_backspace();
    // The pad's activity as a key press of the field (empty text, key 0); false when the field
    // went away.
    bool key_activity();
};

} // namespace qorgui
