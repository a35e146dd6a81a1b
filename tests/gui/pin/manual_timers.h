#pragma once

#include "common/base/timespec.h"
#include "gui/pin/timeout.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qortest {

class ManualTimeout;

// A monotonic clock that moves only when a test moves it, with the timeouts armed on it.
class ManualTimers {
public:
    // Moves the clock on by ms, running every timeout that falls due on the way in deadline order
    // (equal deadlines in the order they were armed), each with the clock at its deadline;
    // timeouts armed by those call-backs run too when they fall due within the step.
    void advance(int ms);
    qorhtml::TimeSpec monotonic() const;

    int64_t now_ms = 1000000;

private:
    friend class ManualTimeout;
    struct Entry {
        int64_t due_ms;
        uint64_t order;
        ManualTimeout* owner;
        int tag;
    };
    std::vector<Entry> pending_;
    uint64_t next_order_ = 0;
};

// One call-back's timeouts on a ManualTimers clock; `fire` gets the tag of each call.
class ManualTimeout : public qorgui::Timeout {
public:
    ManualTimeout(ManualTimers& timers, std::function<void(int tag)> fire);
    ~ManualTimeout() override;
    ManualTimeout(const ManualTimeout&) = delete;
    ManualTimeout& operator=(const ManualTimeout&) = delete;

    void add(double seconds, int tag) override;
    void remove() override;
    // Calls pending.
    int pending() const;
    // Milliseconds until the next call, -1 when none is pending.
    int64_t next_due_in() const;

private:
    friend class ManualTimers;
    ManualTimers& timers_;
    std::function<void(int)> fire_;
};

} // namespace qortest
