#pragma once

#include <functional>
#include <string>

namespace qorgui {

// Geometry of a field's text from measurements, without any drawing: the widget measures with the
// toolkit and hands the numbers in.

struct TextArea {
    int x = 0, y = 0, w = 0, h = 0;
};

// The text area of a field at (x, y, w, h) with border widths and paddings (top, right, bottom,
// left): one pixel is kept free on the left and on the right.
TextArea text_area(int x, int y, int w, int h, const int border[4], const int padding[4]);

// The font size of a field. A size >= 0 is fixed: round(size x zoom). A negative size fits the text:
// starting at the area height, the size shrinks in proportion while the line height is taller than
// the area and then while `whole` is wider than it, never below |round(size x zoom)|; it stops at that
// floor also when a measure gives 0 or no longer shrinks. `line_height` and `text_width` measure at a size.
int fit_font_size(int font_size, float zoom, int area_w, int area_h,
                  const std::function<int(int)>& line_height, const std::function<double(int)>& text_width);

// Horizontal placement: the new scroll offset and the alignment (start resolved to left or right the
// first time the text fits). P is the width of the text in front of the caret, W of the whole text,
// A of the text area, S the caret width.
struct HorizontalPlacement {
    int scroll_offset = 0;
    int align = 3;
};
HorizontalPlacement place_horizontally(int scroll_offset, int align, bool rtl, int P, int W, int A, int S);

// The baseline relative to the widget's top for a vertical alignment (0 top, 1 middle, 2 bottom), the
// font's line height H and descent d, the area top relative to the widget and the area height.
int text_baseline(int valign, int H, int d, int area_top, int area_h);

// The caret: a filled rectangle for a width of 2 or more, else a vertical line; both H - 3 long.
struct CaretShape {
    bool filled = false;
    int x = 0, y = 0, w = 0, h = 0; // the rectangle, or the line from (x, y) to (x, y + h)
};
CaretShape caret_shape(int caret_x, int widget_y, int baseline, int H, int d, int width);

// The visual position under the pointer: a binary search over the prefixes of a visual line of
// `length` characters whose widths `prefix_width(count)` gives, for a pointer `x` pixels right of the
// line start; the result lies in 0 .. length.
int visual_position_at(int x, int length, const std::function<int(int)>& prefix_width);

} // namespace qorgui
