#pragma once

#include "gui/pin/pin_training_state.h"
#include "gui/pin_timeouts/layer_timeouts.h"

#include <FL/Fl_Widget.H>

#include <functional>
#include <vector>

namespace qorgui {

// PIN training: an invisible widget laid over the whole dialog that follows the finger over the
// dialog's PIN keypad (PinTrainingState publishes "selected" and "confirmed"), and fires its
// callback when a double tap confirms the cancel key. It paints nothing; at its first draw it
// takes the rectangle of the dialog around it. Toolkit thread only.
class PinTraining : public Fl_Widget {
public:
    // The keypad as it is at the moment of an event: the live key buttons' rectangles and codes
    // (a reload replaces the buttons, so nothing of them is kept between events).
    typedef std::function<std::vector<PinKey>()> KeySource;

    PinTraining(int x, int y, int w, int h, KeySource keys);
    // A pending dwell (of any training widget) is dropped with the widget.
    ~PinTraining() override;

    // Nothing is painted; the first draw resizes the widget to the nearest dialog around it.
    void draw() override;
    // Press and drag are taken (1); release and every other event get the toolkit's default.
    int handle(int event) override;
    // Clears `resizing`, then the toolkit's resize.
    void resize(int x, int y, int w, int h) override;

    KeySource keys;
    // guards the self-resize done while drawing (set until a resize)
    bool resizing = false;
    // the dwell, shared by every training widget; declared before the state, which uses it
    DwellTimeout dwell;
    // current_key, selected_key, last_push on the layer's monotonic clock
    PinTrainingState state;
};

} // namespace qorgui
