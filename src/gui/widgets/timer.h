#pragma once

#include "common/base/timespec.h"

#include <cstdint>

namespace qorgui {

// The signature of every timeout call-back of the layer (the toolkit's Fl_Timeout_Handler).
typedef void (*TimeoutHandler)(void* data);

// Where the widget layer reads the time and arms its timeouts. The toolkit's own clock is in
// force unless a test or tool installs another one (ManualClock); every timer of the layer goes
// through the free functions below, never through Fl::add_timeout directly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qorhtml::TimeSpec monotonic() = 0;
    virtual qorhtml::TimeSpec realtime() = 0;
    // The toolkit's semantics: a one-shot call-back `seconds` from now; repeat_timeout measured
    // from the deadline of the call-back that is running (from now outside a call-back); remove
    // drops every match, a null data matching any data; has_timeout asks for an exact match.
    virtual void add_timeout(double seconds, TimeoutHandler cb, void* data) = 0;
    virtual void repeat_timeout(double seconds, TimeoutHandler cb, void* data) = 0;
    virtual void remove_timeout(TimeoutHandler cb, void* data) = 0;
    virtual bool has_timeout(TimeoutHandler cb, void* data) = 0;
};

// The toolkit's clock: the system clocks and FLTK's timeouts.
Clock& toolkit_clock();
// The clock in force.
Clock& current_clock();
// Installs a clock (null: the toolkit's again) and returns the one it replaces.
Clock* install_clock(Clock* clock);

// Milliseconds of the monotonic clock, seconds x 1000 + nanoseconds / 1000000, wrapping in 32
// bits; compare two values only through elapsed_ms.
int now_ms();
// later - earlier as an unsigned 32-bit subtraction, so that a wrap of now_ms between the two
// still gives the small positive difference.
int elapsed_ms(int later, int earlier);
// The monotonic clock and the wall clock of the clock in force.
qorhtml::TimeSpec monotonic_now();
qorhtml::TimeSpec realtime_now();
// Milliseconds of the wall clock since 1970.
int64_t wall_ms();
// Milliseconds of the monotonic clock, without the wrap of now_ms.
int64_t monotonic_ms();

void add_timeout(double seconds, TimeoutHandler cb, void* data = nullptr);
void repeat_timeout(double seconds, TimeoutHandler cb, void* data = nullptr);
void remove_timeout(TimeoutHandler cb, void* data = nullptr);
bool has_timeout(TimeoutHandler cb, void* data = nullptr);

} // namespace qorgui
