#include "common/geometry/css_box.h"

#include "common/css/css_color.h"

namespace qorhtml {

namespace {

constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Outset and inset borders are 40 % shade, 60 % border colour.
constexpr unsigned kShadePercent = 60;

// Only pixel lengths and unset values can be shared; a percentage carries block-specific pixels.
bool same_value(const CSSValue& a, const CSSValue& b)
{
    return a.unit == b.unit && (a.unit == 0 || a.unit == 1) && a.number == b.number;
}

bool same_values(const CSSValue* a, const CSSValue* b)
{
    for (int i = 0; i < 4; ++i) {
        if (!same_value(a[i], b[i]))
            return false;
    }
    return true;
}

int pixels_of(const CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

bool valid_side(int side)
{
    return side >= 0 && side < 4;
}

} // namespace

CSSBox::CSSBox()
{
    for (int state = 0; state < CSS::kStateCount; ++state) {
        for (int side = 0; side < 4; ++side) {
            border_colors[state][side] = kNoColor;
            border_styles[state][side] = kStyleUndeclared;
        }
    }
}

void CSSBox::resolve(const SizeRequest& width, const SizeRequest& height)
{
    // Vertical sides take their percentage from the containing height.
    for (int side = 0; side < 4; ++side) {
        const SizeRequest& base = (side == 0 || side == 2) ? height : width;
        margins[side].resolve_percent(base);
        border_widths[side].resolve_percent(base);
        paddings[side].resolve_percent(base);
    }
    resolve_percent4(radius_h, width);
    resolve_percent4(radius_v, height);
}

bool CSSBox::operator==(const CSSBox& other) const
{
    if (!same_values(margins, other.margins) || !same_values(border_widths, other.border_widths) ||
        !same_values(paddings, other.paddings) || !same_values(radius_h, other.radius_h) ||
        !same_values(radius_v, other.radius_v))
        return false;
    for (int state = 0; state < CSS::kStateCount; ++state) {
        for (int side = 0; side < 4; ++side) {
            if (border_colors[state][side] != other.border_colors[state][side] ||
                border_styles[state][side] != other.border_styles[state][side])
                return false;
        }
    }
    return auto_margins == other.auto_margins;
}

int CSSBox::raw_border_width(int side) const
{
    if (!valid_side(side))
        return 0;
    // A border declared without a width is 3 pixels wide.
    if (border_widths[side].unit == 0)
        return 3;
    return pixels_of(border_widths[side]);
}

int CSSBox::border_width(int side) const
{
    if (!valid_side(side) || border_styles[0][side] < kSolid)
        return 0;
    return raw_border_width(side);
}

uint32_t CSSBox::border_color(int side, int state) const
{
    if (!valid_side(side))
        return 0;
    // States outside 0-4 carry no pseudo-class, so they look like the normal state.
    if (state < 0 || state >= CSS::kStateCount)
        state = 0;
    const uint32_t style = border_styles[state][side];
    if (style < kSolid || border_styles[0][side] < kSolid || raw_border_width(side) == 0)
        return 0;
    uint32_t color = border_colors[state][side];
    if (color == kNoColor)
        color = kOpaqueBlack;
    if (color == 0)
        return 0;
    // Light from the top left: outset lightens top and left and darkens the rest, inset the reverse.
    const bool top_left = side == 0 || side == 3;
    if (style == kOutset)
        return blend_color(top_left ? kOpaqueWhite : kOpaqueBlack, color, kShadePercent);
    if (style == kInset)
        return blend_color(top_left ? kOpaqueBlack : kOpaqueWhite, color, kShadePercent);
    return color;
}

BorderColors::BorderColors(const CSSBox& box, int state)
{
    for (int side = 0; side < 4; ++side)
        colors[side] = box.border_color(side, state);
}

BorderMetrics::BorderMetrics(const CSSBox& box, float zoom)
{
    for (int side = 0; side < 4; ++side)
        widths[side] = round_to_int(static_cast<float>(box.border_width(side)) * zoom);
    // Pixel radii are zoomed; resolved percentages were taken of a device-pixel base already.
    const auto device = [zoom](const CSSValue& radius) {
        const int pixels = pixels_of(radius);
        return radius.unit == 1 ? round_to_int(static_cast<float>(pixels) * zoom) : pixels;
    };
    for (int corner = 0; corner < 4; ++corner) {
        radii[2 * corner] = device(box.radius_h[corner]);
        radii[2 * corner + 1] = device(box.radius_v[corner]);
    }
}

} // namespace qorhtml
