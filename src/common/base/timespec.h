#pragma once

#include <cstdint>

#include <pthread.h>

namespace qorhtml {

// Seconds (64-bit, so no wrap in 2038) and nanoseconds; normalised values keep 0 <= nsec <= 999999999, so a
// negative duration has sec < 0 and a positive nsec (-0.25 s is {-1, 750000000}).
struct TimeSpec {
    int64_t sec = 0;
    int32_t nsec = 0;

    TimeSpec() = default;
    // The normalised value of (sec, nsec). Here and below, a value beyond the range of sec
    // saturates: {INT64_MAX, 999999999} above, {INT64_MIN, 0} below.
    TimeSpec(int64_t sec, int64_t nsec);

    // Brings nsec into 0..999999999, carrying whole seconds into sec.
    void normalize();

    // Field-wise difference, normalised.
    TimeSpec operator-(const TimeSpec& other) const;
    // Field-wise sum, normalised.
    TimeSpec operator+(const TimeSpec& other) const;
};

// Wall clock (CLOCK_REALTIME); {0, 0} when the clock cannot be read.
TimeSpec realtimeNow();
// Monotonic clock (CLOCK_MONOTONIC); {0, 0} when the clock cannot be read.
TimeSpec monotonicNow();

// Geometry assumed when no display is known: 240 x 320 at 24 bits.
void defaultDisplayInfo(int* width, int* height, int* depth);

} // namespace qorhtml

// Starts func(arg) on a new detached thread, its handle stored in *thread (may be
// null); 0, or the error number of the failing thread call. Never join the handle.
int create_detached_thread(pthread_t* thread, void* (*func)(void*), void* arg);
// The same for a function without result; ownership of arg passes to the thread.
int create_detached_thread(void (*func)(void*), void* arg);
