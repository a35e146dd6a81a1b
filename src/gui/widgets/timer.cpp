/*
 * Sends time readings and timeouts through one replaceable clock: the free functions ask
 * current_clock() at each call, which gives the installed clock or, when there is none, the
 * toolkit's. A timeout belongs to the clock it was armed on, so after install_clock() the removal
 * and query functions no longer reach timeouts armed before. The pointer is a plain variable
 * without a lock, and the installed clock is not owned: it must live until it is replaced.
 */
#include "gui/widgets/timer.h"

#include <FL/Fl.H>

namespace qorgui {

namespace {

class ToolkitClock : public Clock {
public:
    qorhtml::TimeSpec monotonic() override { return qorhtml::monotonicNow(); }
    qorhtml::TimeSpec realtime() override { return qorhtml::realtimeNow(); }
    void add_timeout(double seconds, TimeoutHandler cb, void* data) override
    {
        Fl::add_timeout(seconds, cb, data);
    }
    void repeat_timeout(double seconds, TimeoutHandler cb, void* data) override
    {
        Fl::repeat_timeout(seconds, cb, data);
    }
    void remove_timeout(TimeoutHandler cb, void* data) override { Fl::remove_timeout(cb, data); }
    bool has_timeout(TimeoutHandler cb, void* data) override { return Fl::has_timeout(cb, data) != 0; }
};

Clock* installed = nullptr;

} // namespace

Clock& toolkit_clock()
{
    static ToolkitClock clock;
    return clock;
}

Clock& current_clock()
{
    return installed ? *installed : toolkit_clock();
}

Clock* install_clock(Clock* clock)
{
    Clock* previous = installed;
    installed = clock;
    return previous;
}

// At 4294967 s and 296000000 ns the sum is 4294967296, which is 2^32, so the result starts again
// at 0.
int now_ms()
{
    const qorhtml::TimeSpec t = current_clock().monotonic();
    // the 32-bit wrap is the clock's defined behaviour: compute it unsigned
    const uint32_t ms =
        static_cast<uint32_t>(static_cast<uint64_t>(t.sec) * 1000u + uint64_t(t.nsec) / 1000000u);
    return static_cast<int>(ms);
}

int elapsed_ms(int later, int earlier)
{
    // Across the wrap, later = 16 and earlier = -16 (0xFFFFFFF0) give 32.
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

qorhtml::TimeSpec monotonic_now()
{
    return current_clock().monotonic();
}

qorhtml::TimeSpec realtime_now()
{
    return current_clock().realtime();
}

int64_t wall_ms()
{
    const qorhtml::TimeSpec t = current_clock().realtime();
    int64_t ms = 0;
    // Seconds too large to multiply end at the limit of their own sign instead of overflowing.
    if (__builtin_mul_overflow(t.sec, int64_t(1000), &ms))
        return t.sec < 0 ? INT64_MIN : INT64_MAX;
    // Nanoseconds count forward even before 1970: -1 s and 500000000 ns give -1000 + 500 = -500.
    return ms + t.nsec / 1000000;
}

int64_t monotonic_ms()
{
    const qorhtml::TimeSpec t = current_clock().monotonic();
    return t.sec * 1000 + t.nsec / 1000000;
}

void add_timeout(double seconds, TimeoutHandler cb, void* data)
{
    current_clock().add_timeout(seconds, cb, data);
}

void repeat_timeout(double seconds, TimeoutHandler cb, void* data)
{
    current_clock().repeat_timeout(seconds, cb, data);
}

void remove_timeout(TimeoutHandler cb, void* data)
{
    current_clock().remove_timeout(cb, data);
}

bool has_timeout(TimeoutHandler cb, void* data)
{
    return current_clock().has_timeout(cb, data);
}

} // namespace qorgui
