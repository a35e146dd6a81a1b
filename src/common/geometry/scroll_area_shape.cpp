/*
 * Turns a box's border style into a RoundedBox, working on a copy in a fixed order: percentages
 * become lengths, the corners beside scrolling edges are cleared, and only then are widths and
 * radii computed from what remains.
 */
#include "common/geometry/scroll_area_shape.h"

#include "common/css/css_value.h"
#include "common/geometry/css_box.h"

namespace qorhtml {

namespace {

// Corner indices of the radius arrays: top-left, top-right, bottom-right, bottom-left.
constexpr int kTopRight = 1;
constexpr int kBottomRight = 2;
constexpr int kBottomLeft = 3;

void square(CSSBox& box, int corner)
{
    box.radius_h[corner] = CSSValue();
    box.radius_v[corner] = CSSValue();
}

} // namespace

RoundedBox scroll_area_shape(const CSSBox& box, int x, int y, int w, int h, float zoom, int squared)
{
    CSSBox resolved = box;
    resolve_percent4(resolved.radius_h, SizeRequest{2, w});
    resolve_percent4(resolved.radius_v, SizeRequest{2, h});
    if (squared & 1) {
        square(resolved, kTopRight);
        square(resolved, kBottomRight);
    }
    // With squared = 3 the bottom-right corner is cleared twice, to the same result, and only the
    // top-left one keeps its radii.
    if (squared & 2) {
        square(resolved, kBottomRight);
        square(resolved, kBottomLeft);
    }
    const BorderMetrics metrics(resolved, zoom);
    RoundedBox rounded(x, y, w, h);
    rounded.set_border_widths(metrics.widths[0], metrics.widths[1], metrics.widths[2], metrics.widths[3]);
    const int32_t* r = metrics.radii;
    rounded.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    return rounded;
}

} // namespace qorhtml
