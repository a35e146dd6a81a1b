#pragma once

#include "common/base/timespec.h"

#include <functional>
#include <vector>

namespace qorgui {

class TimeoutSlot;

// One live key button of the dialog's PIN keypad: its rectangle and the key code of its "pinkey".
// The widget builds the list from the dialog's current buttons at every event (a reload replaces
// them), leaving out entries whose button is gone.
struct PinKey {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int code = -1;
};

// What a touch event asks of the training widget.
struct TrainingResult {
    int handled = 0;            // the event result for the toolkit (press and drag 1)
    bool fire_callback = false; // a confirmed cancel key: do_callback last (the dialog may go away)
};

// PIN training without a display: follows the finger over the dialog's PIN keypad, publishes the
// key under it as "selected" (at once when the finger slides onto it from another key, after a
// dwell of 0.7 s when it lands on it) and a double tap as "confirmed", as EXT_SYS_PINTRAINING_NTF.
// The dwell runs on `dwell_timer`, which the training widgets share: the widget binds every
// instance to one static call-back that calls dwell_elapsed with the tag, so removing it removes
// any pending dwell.
class PinTrainingState {
public:
    static constexpr double kDwellSeconds = 0.7;
    // Two presses at most this many whole milliseconds apart are a double tap.
    static constexpr int kDoubleTapMs = 699;

    explicit PinTrainingState(TimeoutSlot& dwell_timer);

    // One toolkit event (FL_PUSH, FL_DRAG, FL_RELEASE; others are not taken) at pointer (px, py)
    // over the live keys.
    TrainingResult handle(int event, int px, int py, const std::vector<PinKey>& keys);
    // The dwell timer's call-back: "selected" for the key it was armed with.
    static void dwell_elapsed(int key);

    int current_key = -1;        // key under the finger, -1 when none
    int selected_key = -1;       // key last reached by sliding from another one; never reset
    qorhtml::TimeSpec last_push; // monotonic time of the last press on a key, zero for none
    // The monotonic clock (the layer's clock in the widget, a manual one in tests).
    std::function<qorhtml::TimeSpec()> monotonic;

private:
    // A press on a key; true when it confirmed the cancel key.
    bool press(int key);
    void arrive(int key);

    TimeoutSlot& dwell_timer_;
};

} // namespace qorgui
