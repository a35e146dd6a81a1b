/*
 * Keeps pointer moves in a ring and turns the newest into a speed. reset() sets the point and time
 * the first add_sample() measures from, and each sample becomes the base for the next. velocity()
 * changes nothing in the tracker, so it can be asked again with another window.
 */
#include "gui/widgets/velocity_tracker.h"

#include "common/base/saturate.h"
#include "gui/widgets/timer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace qorgui {

void VelocityTracker::reset(int x, int y)
{
    count = 0;
    last_x = x;
    last_y = y;
    last_time = now_ms();
    travelled = 0;
}

void VelocityTracker::add_sample(int x, int y)
{
    const int now = now_ms();
    const int64_t dx = int64_t(x) - last_x, dy = int64_t(y) - last_y;
    Sample& s = samples[static_cast<unsigned>(count) % kRing];
    s.dx = qorhtml::saturate_int32(dx);
    s.dy = qorhtml::saturate_int32(dy);
    // unsigned 32-bit difference: a wrap of now_ms between the two stays a small step
    s.dt = elapsed_ms(now, last_time);
    if (count < INT_MAX)
        ++count;
    // A length without a square root: a move of (3, 4) gives (3 + 4 + 7 + 1) / 3 = 5, and (10, 0)
    // gives 30 / 3 = 10.
    const int64_t step = (std::llabs(dx) + std::llabs(dy) + std::llabs(dx + dy) + std::llabs(dx - dy)) / 3;
    travelled = qorhtml::saturate_int32(int64_t(travelled) + step);
    last_x = x;
    last_y = y;
    last_time = now;
}

int VelocityTracker::velocity(int& vx, int& vy, int window_ms) const
{
    vx = vy = 0;
    const int available = std::min(count, kRing);
    int64_t sum_dx = 0, sum_dy = 0, sum_dt = 0;
    int used = 0;
    for (; used < available; ++used) {
        // stop before a sample once the summed duration exceeds the window
        if (sum_dt > window_ms)
            break;
        const Sample& s = samples[static_cast<unsigned>(count - 1 - used) % kRing];
        sum_dx += s.dx;
        sum_dy += s.dy;
        sum_dt += s.dt;
    }
    if (sum_dt != 0) {
        // Multiplying before dividing keeps the precision: 30 pixels in 20 ms give 1500.
        vx = qorhtml::saturate_int32(sum_dx * 1000 / sum_dt);
        vy = qorhtml::saturate_int32(sum_dy * 1000 / sum_dt);
    }
    return used;
}

VelocityTracker::Sample VelocityTracker::newest() const
{
    return count > 0 ? samples[static_cast<unsigned>(count - 1) % kRing] : Sample{};
}

} // namespace qorgui
