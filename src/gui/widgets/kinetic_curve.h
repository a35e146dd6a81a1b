#pragma once

namespace qorgui {

// The movement after a fling, shared by the dialog, its scroll areas and menu lists: for one
// scrolling direction, a cubic Bezier curve over four control values from the offset at release
// to 0.28125 s of the release velocity's travel further, against the pointer's direction, run by
// a timer every kStepSeconds for kDurationMs after the tracker's last sample.
struct KineticCurve {
    static constexpr double kStepSeconds = 0.05;
    static constexpr double kDurationMs = 750.0;

    // P0 = offset, P1 = offset - v x 0.25, P2 = P3 = offset - v x 0.28125 (truncated, saturating); a user may
    // move P2 and P3 afterwards (snapping to pages).
    void start(int offset, int velocity);
    // The offset at progress t (0..1), truncated; the user then limits it (kinetic_limit).
    int at(double t) const;

    int p[4] = {0, 0, 0, 0};
};

// The progress of a movement at now_ms `now` whose last sample was at `last_time`: the elapsed
// milliseconds (unsigned 32-bit, so a wrap of now_ms changes nothing) over kDurationMs, within 0..1.
// The step timer re-arms while it is below 1.
double kinetic_progress(int last_time, int now);
// An offset limited to the largest offset, then raised to 0 when negative.
int kinetic_limit(int offset, int largest);

} // namespace qorgui
