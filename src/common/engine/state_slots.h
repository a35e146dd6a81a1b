#pragma once

#include "common/css/css.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <memory>

namespace qorhtml {

// One back-end object per drawing state (a background or border image), kept apart from the Block:
// few elements have any, so the slots are allocated when the first object is set and an element
// without one pays a pointer.
template <typename T> class StateSlots {
public:
    using Slots = std::array<boost::shared_ptr<T>, CSS::kStateCount>;

    StateSlots() = default;
    StateSlots(const StateSlots& other) : slots_(other.slots_ ? new Slots(*other.slots_) : nullptr) {}
    StateSlots& operator=(const StateSlots&) = delete;

    // The object of state `s`, or an empty pointer.
    const boost::shared_ptr<T>& operator[](int s) const { return slots_ ? (*slots_)[s] : none(); }
    // Sets the object of state `s`; an empty one allocates nothing.
    void set(int s, boost::shared_ptr<T> value)
    {
        if (!slots_ && !value)
            return;
        if (!slots_)
            slots_.reset(new Slots());
        (*slots_)[s] = std::move(value);
    }
    // Drops every state's object.
    void clear() { slots_.reset(); }

private:
    static const boost::shared_ptr<T>& none()
    {
        static const boost::shared_ptr<T> empty;
        return empty;
    }

    std::unique_ptr<Slots> slots_;
};

} // namespace qorhtml
