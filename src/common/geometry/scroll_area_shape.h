#pragma once

#include "common/geometry/rounded_box.h"

namespace qorhtml {

class CSSBox;

// The rounded border shape of a scrolled box, for every back end that paints one: the box's
// border widths and radii at a zoom over the border box (x, y, w, h), percentage radii taken of
// that box's width (horizontal) and height (vertical), on a copy of the box (boxes are shared).
// `squared` has bit 0 set when the content scrolls vertically, which squares the two right-hand
// corners, and bit 1 when it scrolls horizontally, which squares the two bottom corners: the
// indicators run along those edges.
RoundedBox scroll_area_shape(const CSSBox& box, int x, int y, int w, int h, float zoom, int squared);

} // namespace qorhtml
