#pragma once

#include "gui/pin/timeout_slot.h"
#include "gui/widgets/timer.h"

namespace qorgui {

// The poll of one PIN widget on the layer's timeouts: its static call-back with the widget as
// data (the tag is not used).
class WidgetTimeout : public TimeoutSlot {
public:
    WidgetTimeout(TimeoutHandler callback, void* widget) : callback_(callback), widget_(widget) {}
    void add(double seconds, int tag) override;
    void remove() override;

private:
    TimeoutHandler callback_;
    void* widget_;
};

// The training dwell on the layer's timeouts, one for every training widget: the key code travels
// as the data, and removing it drops a pending dwell of any widget.
class DwellTimeout : public TimeoutSlot {
public:
    void add(double seconds, int key) override;
    void remove() override;
    // The call-back: "selected" for the key.
    static void fired(void* key);
};

} // namespace qorgui
