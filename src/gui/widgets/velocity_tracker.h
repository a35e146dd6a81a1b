#pragma once

namespace qorgui {

// Records pointer motion for the fling of the dialog, its scroll areas and menu lists: the last
// 16 moves with their durations (now_ms), and the distance travelled since the last reset.
class VelocityTracker {
public:
    struct Sample {
        int dx = 0, dy = 0; // pixels
        int dt = 0;         // milliseconds
    };
    static constexpr int kRing = 16;

    // Starts a new gesture at (x, y), now.
    void reset(int x, int y);
    // Records the move to (x, y) since the last reset or sample.
    void add_sample(int x, int y);
    // Pixels per second over the newest samples (at most 16) whose summed duration has not yet
    // exceeded the window before each is added (the newest always counts for a window of 0 or
    // more, none for a negative one); 0, 0 when their summed duration is 0. Returns the count used.
    int velocity(int& vx, int& vy, int window_ms) const;
    // The newest sample (all 0 without one).
    Sample newest() const;

    int last_x = 0, last_y = 0;
    int last_time = 0; // now_ms of the last reset or sample
    int travelled = 0; // close to the Euclidean length, exact for straight moves
    Sample samples[kRing];
    int count = 0; // samples since the last reset; the ring index is count mod 16
};

} // namespace qorgui
