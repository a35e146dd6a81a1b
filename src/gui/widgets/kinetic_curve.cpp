#include "gui/widgets/kinetic_curve.h"

#include "common/base/saturate.h"
#include "gui/widgets/timer.h"

#include <algorithm>

namespace qorgui {

void KineticCurve::start(int offset, int velocity)
{
    p[0] = offset;
    p[1] = qorhtml::truncate_int32(offset - velocity * 0.25);
    p[2] = p[3] = qorhtml::truncate_int32(offset - velocity * 0.28125);
}

int KineticCurve::at(double t) const
{
    // (1-t)^3 P0 + 3t(1-t)^2 P1 + 3t^2(1-t) P2 + t^3 P3, written as P0 plus the weighted moves
    // from it (the weights add up to 1): equal values then give exactly that value, where the
    // plain sum can fall a hair short of it and truncate one pixel lower
    const double u = 1.0 - t;
    const double p0 = p[0];
    return qorhtml::truncate_int32(p0 + 3.0 * t * u * u * (p[1] - p0) + 3.0 * t * t * u * (p[2] - p0) +
                                   t * t * t * (p[3] - p0));
}

double kinetic_progress(int last_time, int now)
{
    const double t = elapsed_ms(now, last_time) / KineticCurve::kDurationMs;
    return std::max(0.0, std::min(t, 1.0));
}

int kinetic_limit(int offset, int largest)
{
    return std::max(std::min(offset, largest), 0);
}

} // namespace qorgui
