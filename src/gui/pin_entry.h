#pragma once

namespace qorgui {

// What the dialog's commands ask of a PIN entry element: to end its entry before an action is
// reported. An interface of its own, defined here in full, so that the dialog can tell and stop
// its PIN fields without linking the PIN pad that only the fields use.
class PinEntry {
public:
    virtual ~PinEntry() = default;
    // No further poll of the pad; an active entry is cancelled.
    virtual void stop() = 0;
};

} // namespace qorgui
