/*
 * Turns sizes measured by the toolkit into positions for a text field and keeps no state between
 * calls. An area such as text_area gives bounds both the font size search and the horizontal
 * placement, which takes the old scroll offset and returns the new one. The caret is built from a
 * baseline of the kind text_baseline returns. The pointer search goes the other way, from pixels
 * to a character count.
 */
#include "gui/textinput/text_layout.h"

#include "common/css/css_value.h"

#include <climits>
#include <cmath>

namespace qorgui {

TextArea text_area(int x, int y, int w, int h, const int border[4], const int padding[4])
{
    TextArea area;
    area.x = x + border[3] + padding[3] + 1;
    area.y = y + border[0] + padding[0];
    // Not clamped: a field narrower than its borders and paddings gets a negative width.
    area.w = w - (border[3] + padding[3] + border[1] + padding[1] + 2);
    area.h = h - (border[0] + padding[0] + border[2] + padding[2]);
    return area;
}

int fit_font_size(int font_size, float zoom, int area_w, int area_h,
                  const std::function<int(int)>& line_height, const std::function<double(int)>& text_width)
{
    const int scaled = qorhtml::round_to_int(static_cast<float>(font_size) * zoom);
    if (font_size >= 0)
        return scaled;
    // std::abs(INT_MIN) would overflow, so that value is mapped to INT_MAX first.
    const int floor = scaled == INT_MIN ? INT_MAX : std::abs(scaled);
    int size = area_h;
    for (;;) {
        const int height = line_height(size);
        if (height <= area_h)
            break;
        // a height of 0 (or a negative area) gives no proportion to shrink by: stop at the floor
        if (height <= 0)
            return floor;
        // Area height 20 and line height 25 at size 20 give 20 * 20 / 25 = 16. A size that does
        // not drop ends the search, so the loop cannot run forever.
        const long long next = static_cast<long long>(size) * area_h / height;
        if (floor > next || next >= size)
            return floor;
        size = static_cast<int>(next);
    }
    for (;;) {
        const double width = text_width(size);
        // Written as a negation so that a NaN width also ends the loop.
        if (!(width > area_w))
            break;
        if (width <= 0)
            return floor;
        const double next = std::trunc(static_cast<double>(size) * area_w / width);
        if (floor > next || next >= size)
            return floor;
        size = static_cast<int>(next);
    }
    return size;
}

HorizontalPlacement place_horizontally(int scroll_offset, int align, bool rtl, int P, int W, int A, int S)
{
    HorizontalPlacement out;
    out.align = align;
    long long offset = scroll_offset;
    // keep the caret in view
    if (P < offset)
        offset = P;
    // With P = 120, S = 2 and A = 100, an offset of 0 becomes 22, which puts the caret's right
    // edge on the area's edge.
    if (static_cast<long long>(P) + S - offset > A)
        offset = static_cast<long long>(P) + S - A;
    if (static_cast<long long>(W) + S > A) {
        // too wide: no empty space right of the text, and never a negative offset
        if (static_cast<long long>(W) + 1 - offset + S <= A)
            offset = static_cast<long long>(W) + S - A;
        else if (offset < 0)
            offset = 0;
    } else {
        if (out.align == 3)
            out.align = rtl ? 2 : 0;
        // A negative offset moves fitting text right: W = 40, S = 2, A = 100 gives -29 centred and
        // -58 right-aligned.
        if (out.align == 0)
            offset = 0;
        else if (out.align == 1)
            offset = (static_cast<long long>(W) - A) / 2 + 1;
        else if (out.align == 2)
            offset = static_cast<long long>(W) + S - A;
    }
    out.scroll_offset = static_cast<int>(offset < INT_MIN ? INT_MIN : offset > INT_MAX ? INT_MAX : offset);
    return out;
}

int text_baseline(int valign, int H, int d, int area_top, int area_h)
{
    if (valign == 0)
        return area_top + H - d;
    if (valign == 2)
        return area_top + area_h - d;
    return area_top + (area_h - H) / 2 + H - d;
}

CaretShape caret_shape(int caret_x, int widget_y, int baseline, int H, int d, int width)
{
    CaretShape caret;
    caret.filled = width >= 2;
    caret.x = caret_x;
    // baseline - H + d is the top of the text line; the caret starts one pixel below it.
    caret.y = widget_y + baseline - H + d + 1;
    caret.w = caret.filled ? width : 1;
    caret.h = H - 3;
    return caret;
}

// Widths must not decrease as the count grows. Without an exact match hi ends on the last prefix
// narrower than x: widths 0, 10, 20, 30 and x = 17 give 1.
int visual_position_at(int x, int length, const std::function<int(int)>& prefix_width)
{
    if (length < 0)
        length = 0;
    int lo = 0;
    int hi = length;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int width = prefix_width(mid < length ? mid : length);
        if (width == x) {
            hi = mid;
            break;
        }
        if (width < x)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // A pointer left of the text leaves hi at -1, which becomes 0.
    return hi < 0 ? 0 : hi > length ? length : hi;
}

} // namespace qorgui
