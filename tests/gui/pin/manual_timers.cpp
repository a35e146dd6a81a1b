/*
 * Runs armed timeouts against a counter of milliseconds instead of real time, so a test decides
 * when each call happens. Timeouts put entries into the list kept by their ManualTimers, and
 * advance() takes them out in order and calls their owners. Each timeout keeps a reference to its
 * ManualTimers, which must therefore outlive it.
 */
#include "manual_timers.h"

#include <algorithm>
#include <cmath>

namespace qortest {

void ManualTimers::advance(int ms)
{
    // From 1000000, advance(100) with a 30 ms timeout that re-arms itself fires at 1000030,
    // 1000060 and 1000090, then leaves the clock at 1000100.
    const int64_t target = now_ms + std::max(ms, 0);
    for (;;) {
        auto next = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
            return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.order < b.order;
        });
        if (next == pending_.end() || next->due_ms > target)
            break;
        // Copied and erased before the call, so pending() no longer counts it and re-arming adds a
        // fresh entry.
        const Entry entry = *next;
        pending_.erase(next);
        now_ms = std::max(now_ms, entry.due_ms);
        // the call-back may remove timeouts, arm new ones or delete what the timeout serves
        const std::function<void(int)> fire = entry.owner->fire_;
        fire(entry.tag);
    }
    now_ms = target;
}

qorhtml::TimeSpec ManualTimers::monotonic() const
{
    return qorhtml::TimeSpec(now_ms / 1000, (now_ms % 1000) * 1000000);
}

ManualTimeout::ManualTimeout(ManualTimers& timers, std::function<void(int tag)> fire)
    : timers_(timers), fire_(std::move(fire))
{
}

ManualTimeout::~ManualTimeout()
{
    // Entries hold a bare owner pointer, which advance() would follow after the owner is gone.
    remove();
}

void ManualTimeout::add(double seconds, int tag)
{
    // A negative delay counts as zero, and rounding keeps 0.03 s at 30 ms.
    const int64_t delay = static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * 1000));
    timers_.pending_.push_back(ManualTimers::Entry{timers_.now_ms + delay, timers_.next_order_++, this, tag});
}

void ManualTimeout::remove()
{
    auto& pending = timers_.pending_;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [this](const ManualTimers::Entry& e) { return e.owner == this; }),
                  pending.end());
}

int ManualTimeout::pending() const
{
    return static_cast<int>(std::count_if(timers_.pending_.begin(), timers_.pending_.end(),
                                          [this](const ManualTimers::Entry& e) { return e.owner == this; }));
}

int64_t ManualTimeout::next_due_in() const
{
    int64_t best = -1;
    for (const ManualTimers::Entry& e : timers_.pending_)
        if (e.owner == this && (best < 0 || e.due_ms - timers_.now_ms < best))
            best = e.due_ms - timers_.now_ms;
    return best;
}

} // namespace qortest
