/*
 * Keeps a simulated time as one nanosecond count, which nothing but advance moves. add_timeout and
 * repeat_timeout go through arm, which turns a delay into an absolute deadline in an unsorted
 * list; advance repeatedly takes the earliest one out, moves the time to it and runs its
 * call-back. The wall clock is the same count plus a fixed offset.
 */
#include "gui/widgets/manual_clock.h"

#include <algorithm>
#include <cmath>

namespace qorgui {

namespace {

constexpr int64_t kNanosPerMs = 1000000;
constexpr int64_t kNanosPerSecond = 1000000000;
// Delays beyond about 30 years are taken as that: the deadline then still fits 64 bits.
constexpr double kLongestDelaySeconds = 1e9;

int64_t delay_ns(double seconds)
{
    // NaN would fail both comparisons below and come out as the longest negative delay; it counts
    // as no delay.
    if (std::isnan(seconds))
        return 0;
    seconds = std::max(-kLongestDelaySeconds, std::min(seconds, kLongestDelaySeconds));
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

qorhtml::TimeSpec to_timespec(int64_t ns)
{
    return qorhtml::TimeSpec(ns / kNanosPerSecond, ns % kNanosPerSecond);
}

} // namespace

// previous_ is the last member, so the clock is installed only once the others are set.
ManualClock::ManualClock(int64_t start_ms, int64_t wall_start_ms)
    : now_ns_(start_ms * kNanosPerMs), wall_offset_ns_((wall_start_ms - start_ms) * kNanosPerMs),
      previous_(install_clock(this))
{
}

ManualClock::~ManualClock()
{
    install_clock(previous_);
}

int ManualClock::advance(int ms)
{
    if (running_)
        return 0;
    const int64_t target = now_ns_ + std::max(ms, 0) * kNanosPerMs;
    int runs = 0;
    while (runs < kMaxRuns) {
        // Searched afresh each round, because a call-back may have added or removed timeouts.
        auto next = timeouts_.end();
        for (auto it = timeouts_.begin(); it != timeouts_.end(); ++it) {
            if (it->due_ns <= target && (next == timeouts_.end() || it->due_ns < next->due_ns ||
                                         (it->due_ns == next->due_ns && it->order < next->order)))
                next = it;
        }
        if (next == timeouts_.end())
            break;
        // Copied before the erase: the iterator dies with it, and the call-back may change the
        // list.
        const Timeout t = *next;
        timeouts_.erase(next);
        // A deadline already past, as from a negative delay, must not turn the time back.
        now_ns_ = std::max(now_ns_, t.due_ns);
        running_ = true;
        running_due_ns_ = t.due_ns;
        t.cb(t.data);
        running_ = false;
        ++runs;
    }
    now_ns_ = std::max(now_ns_, target);
    return runs;
}

int64_t ManualClock::next_due_ms() const
{
    if (timeouts_.empty())
        return -1;
    int64_t due = timeouts_.front().due_ns;
    for (const Timeout& t : timeouts_)
        due = std::min(due, t.due_ns);
    // Rounded up, so that advancing by the result reaches the deadline: 1500000 ns left give 2,
    // not 1.
    return std::max<int64_t>(0, (due - now_ns_ + kNanosPerMs - 1) / kNanosPerMs);
}

qorhtml::TimeSpec ManualClock::monotonic()
{
    return to_timespec(now_ns_);
}

qorhtml::TimeSpec ManualClock::realtime()
{
    return to_timespec(now_ns_ + wall_offset_ns_);
}

void ManualClock::arm(int64_t from_ns, double seconds, TimeoutHandler cb, void* data)
{
    timeouts_.push_back(Timeout{from_ns + delay_ns(seconds), next_order_++, cb, data});
}

void ManualClock::add_timeout(double seconds, TimeoutHandler cb, void* data)
{
    arm(now_ns_, seconds, cb, data);
}

void ManualClock::repeat_timeout(double seconds, TimeoutHandler cb, void* data)
{
    // measured from the running call-back's deadline, so a repeating timer does not drift
    arm(running_ ? running_due_ns_ : now_ns_, seconds, cb, data);
}

void ManualClock::remove_timeout(TimeoutHandler cb, void* data)
{
    // Null data removes every timeout of cb, whereas has_timeout compares data exactly.
    timeouts_.erase(std::remove_if(timeouts_.begin(), timeouts_.end(),
                                   [&](const Timeout& t) { return t.cb == cb && (!data || t.data == data); }),
                    timeouts_.end());
}

bool ManualClock::has_timeout(TimeoutHandler cb, void* data)
{
    return std::any_of(timeouts_.begin(), timeouts_.end(),
                       [&](const Timeout& t) { return t.cb == cb && t.data == data; });
}

} // namespace qorgui
