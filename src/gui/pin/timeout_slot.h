#pragma once

namespace qorgui {

// A toolkit timeout as the display-free logic arms it, bound by the widget to the layer's timeouts
// with a static call-back (layer_timeouts.h); the object must outlive the logic that holds it.
class TimeoutSlot {
public:
    virtual ~TimeoutSlot() = default;
    // One call of the call-back `seconds` from now with `tag` as its data (the PIN poll passes 0,
    // the training dwell the key code). Does not drop a call already pending.
    virtual void add(double seconds, int tag) = 0;
    // Drops every pending call of this call-back.
    virtual void remove() = 0;
};

} // namespace qorgui
