#pragma once

#include "common/base/dialog_properties.h"

#include <cstdint>
#include <string>

namespace qorgui {

class TimeoutSlot;

// What the input factory hands a PIN field (element attributes and dialog properties).
struct PinSettings {
    int min_digits = 4;  // "minlength"
    int max_digits = 12; // "maxlength": its low 8 bits, at most 12, go to the pad
    int algorithm = dialog_property::kPinAlgorithm.unset;
    uint16_t mask_char = static_cast<uint16_t>(dialog_property::kPasswordChar.unset);
    // code modulo 1000, above 1000 "before digits"
    int bypass = dialog_property::kPinBypassKey.unset;
    bool auto_enter = dialog_property::kPinAutoEnter.unset != 0;
    bool clear_all = dialog_property::kPinClearAll.unset != 0;
    bool navigator = false; // "mode" is "navigator"
};

// What one poll asks of the widget, to be done in the order of the members.
struct PinPoll {
    bool set_text = false; // show `text` (the masks, UTF-8) through RoundedInput::set_value
    std::string text;
    bool send_backspace = false; // BackSpace on an empty PIN: with sending_backspace set, deliver a
                                 // BackSpace key down and key up to the top-level window (empty
                                 // event text, raw key 0, the event state saved and restored) under
                                 // a widget tracker; return at once when the widget is gone, else
                                 // clear the flag and act on resume_poll() instead of what follows
    bool key_activity = false;   // call the widget's own handle(FL_KEYDOWN) with an empty event text
                                 // and key 0, so the pad's activity counts as a key press
    bool error_beep = false;     // the pad refused a key: the 880 Hz, 100 ms tone when the field's
                                 // beep_on_error is set
    bool fire_callback = false;  // the entry ended: set the Input's action to result_action when
                                 // that is not null, then do_callback (the dialog may go away)
    const char* result_action = nullptr;
};

// The PIN field without a display: polls the PIN pad (pin_pad.h), turns its answers into the
// field's value, the masks to show and EXT_SYS_PINSTATE_NTF notifications, and says when the entry
// ends with which action. It never sees a digit: only counts and key codes reach it, its log and
// its notifications. The widget arms `poll_timer` with a static call-back that runs poll().
class PinInputState {
public:
    // Polls 0.2 s apart until drawn (a navigator at once), then at the period of poll_period().
    static constexpr double kPollSeconds = 0.2;
    static constexpr double kNavigatorPollSeconds = 0.03;
    // At most this many mask characters are shown, whatever the count.
    static constexpr int kMaxMasks = 13;

    // Stores the settings, prepares the pad (prepare) and arms the first poll after 0.2 s.
    PinInputState(const PinSettings& settings, TimeoutSlot& poll_timer);
    // Drops a pending poll and cancels an active entry.
    ~PinInputState();
    PinInputState(const PinInputState&) = delete;
    PinInputState& operator=(const PinInputState&) = delete;

    // Cancels at the pad (cancel_pin) and hands it the maximum digit count.
    void prepare();
    // When an entry is active: cancels it at the pad and publishes "cancel".
    void cancel_pin();
    // The dialog is done with the field: no further poll, no renewal, no new entry; an active entry
    // is cancelled. The command interpreter calls it before it reports an action.
    void stop();
    // One polling cycle; `visible`: the widget and all its parents are visible.
    PinPoll poll(bool visible);
    // The rest of a poll whose result asked for the BackSpace; nothing after stop().
    PinPoll resume_poll();
    // The widget's result for a key down or key up event: taken (1), or declined (0) while the
    // widget sends its own BackSpace.
    int key_event_result() const;
    // The period of the poll while an entry runs.
    double poll_period() const { return navigator ? kNavigatorPollSeconds : kPollSeconds; }

    // "0" at first; the digit count while and after an entry; "cancel", "timeout", "error" or
    // "bypass" after an unsuccessful end.
    std::string value = "0";
    uint16_t mask_char = 42;
    int bypass_code = 0;
    bool bypass_before_digits = false;
    bool auto_enter = false; // kept for a pad that uses them; this system's pads take none
    bool clear_all = false;
    int min_digits = 4;
    int algorithm = 10;
    int max_digits = 12;
    bool navigator = false;
    bool active = false;                 // "start" published and the entry not ended
    const char* result_action = nullptr; // "return -1", "-3", "-8" or "-10" after a failed end
    bool drawn = false;                  // set by the widget's first draw
    bool sending_backspace = false;      // set by the widget while it sends its BackSpace
    bool stopped = false;                // set by stop()

private:
    PinPoll ask_pad(PinPoll out);
    PinPoll after_backspace_rule(PinPoll out);
    PinPoll end_entry(PinPoll out);
    PinPoll fire(PinPoll out) const;
    std::string mask_text(int digits) const;

    TimeoutSlot& poll_timer_;
    // the pad's answer while a poll waits for the widget's BackSpace
    int status_ = 0;
    int digits_ = 0;
    int key_ = 0;
    std::string old_value_;
    bool resume_pending_ = false;
};

} // namespace qorgui
