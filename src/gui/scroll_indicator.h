#pragma once

#include <cstdint>

namespace qorgui {

// Thickness of the scroll indicator bars, pixels.
constexpr int kScrollIndicatorThickness = 4;

// A rectangle in toolkit coordinates.
struct IndicatorBar {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the bar of a view (x, y, w, h) scrolled by `offset` of `total` pixels stands: it starts at
// the offset scaled by the view's size and ends at the far edge scaled by the size less twice the
// thickness, one thickness away from the bottom (horizontal) or right (vertical) edge. Integer
// arithmetic truncating toward zero; a total of 0 or less gives an empty bar.
IndicatorBar hscroll_indicator_bar(int x, int y, int w, int h, int offset, int total);
IndicatorBar vscroll_indicator_bar(int x, int y, int w, int h, int offset, int total);

// The bars drawn translucent in the colour (0xRRGGBBAA) with fill_rect_alpha.
void draw_hscroll_indicator(int x, int y, int w, int h, int offset, int total, uint32_t color);
void draw_vscroll_indicator(int x, int y, int w, int h, int offset, int total, uint32_t color);

// Fills a rectangle with a colour whose alpha byte the toolkit blends (a depth-4 picture); on a
// display of depth 1 a plain fill without alpha. Only the part inside the clip in force is
// painted, so the pixel buffer never exceeds what can be seen.
void fill_rect_alpha(int x, int y, int w, int h, uint32_t color);

} // namespace qorgui
