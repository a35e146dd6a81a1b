#pragma once

#include "gui/widgets/timer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorgui {

// A clock that stands still until told to move: tests (and tools that replay input) install it
// so that no timer waits in real time. Construction installs it, destruction puts the previous
// clock back (install and remove them in nested order).
class ManualClock : public Clock {
public:
    // The monotonic clock starts at start_ms milliseconds (now_ms is its low 32 bits), the wall
    // clock at wall_start_ms; both move together.
    explicit ManualClock(int64_t start_ms = 1000000, int64_t wall_start_ms = 1700000000000LL);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Moves the time on by ms (a negative step counts as 0), running every timeout that falls due
    // on the way in deadline order, equal deadlines in the order they were armed, each with the
    // clock standing at its own deadline; timeouts armed by those call-backs run as well when they
    // fall due within the step. A call from inside a call-back does nothing. Returns the number of
    // call-backs run; at most kMaxRuns run in one step, so a timeout that re-arms itself with no
    // delay cannot hang the caller.
    int advance(int ms);
    // Pending timeouts.
    std::size_t pending() const { return timeouts_.size(); }
    // Milliseconds until the next pending timeout falls due (0 when it is due), -1 when none is pending.
    int64_t next_due_ms() const;

    static constexpr int kMaxRuns = 1000000;

    qorhtml::TimeSpec monotonic() override;
    qorhtml::TimeSpec realtime() override;
    void add_timeout(double seconds, TimeoutHandler cb, void* data) override;
    void repeat_timeout(double seconds, TimeoutHandler cb, void* data) override;
    void remove_timeout(TimeoutHandler cb, void* data) override;
    bool has_timeout(TimeoutHandler cb, void* data) override;

private:
    struct Timeout {
        int64_t due_ns;
        uint64_t order;
        TimeoutHandler cb;
        void* data;
    };
    void arm(int64_t from_ns, double seconds, TimeoutHandler cb, void* data);

    int64_t now_ns_;
    int64_t wall_offset_ns_;
    uint64_t next_order_ = 0;
    std::vector<Timeout> timeouts_;
    bool running_ = false;
    int64_t running_due_ns_ = 0;
    Clock* previous_;
};

} // namespace qorgui
