#pragma once

#include "common/css/css.h"

#include <cstdint>
#include <memory>

namespace qorhtml {

// A colour (RGBA) per drawing state, kept apart like StateSlots: most elements have none, and a
// state without a colour reads 0 (transparent). Reads and writes keep the form of an array.
class StateColors {
public:
    StateColors() = default;
    StateColors(const StateColors& other);
    StateColors& operator=(const StateColors&) = delete;

    // A writable entry: setting a colour other than 0 makes the colours.
    class Entry {
    public:
        Entry(StateColors& owner, int state) : owner_(owner), state_(state) {}
        operator uint32_t() const { return static_cast<const StateColors&>(owner_)[state_]; }
        Entry& operator=(uint32_t value)
        {
            owner_.set(state_, value);
            return *this;
        }
        Entry& operator=(const Entry& other) { return *this = static_cast<uint32_t>(other); }

    private:
        StateColors& owner_;
        int state_;
    };

    uint32_t operator[](int s) const { return colors_ ? colors_[s] : 0; }
    Entry operator[](int s) { return Entry(*this, s); }
    // Every state's colour in order.
    const uint32_t* begin() const { return colors_ ? colors_.get() : kNone; }
    const uint32_t* end() const { return begin() + CSS::kStateCount; }
    void set(int s, uint32_t value);
    // The same colour in every state.
    void fill(uint32_t value);
    // The colours of every state from an array of CSS::kStateCount.
    void assign(const uint32_t* values);
    // Every state transparent.
    void clear() { colors_.reset(); }

private:
    static const uint32_t kNone[CSS::kStateCount];
    std::unique_ptr<uint32_t[]> colors_;
};

} // namespace qorhtml
