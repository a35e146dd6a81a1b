#pragma once

#include <memory>
#include <mutex>

namespace qorgui {

// A value that the object holding it computes once and drops when it changes; a copy of the holder
// starts without it (the copy is made to be changed). Any thread may ask for it.
template <class T> class ComputedOnce {
public:
    ComputedOnce() = default;
    ComputedOnce(const ComputedOnce&) {}
    ComputedOnce& operator=(const ComputedOnce&)
    {
        reset();
        return *this;
    }
    // The value, made by make() when there is none.
    template <class Make> std::shared_ptr<const T> get(Make make) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!value_)
            value_ = make();
        return value_;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        value_.reset();
    }

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const T> value_;
};

} // namespace qorgui
