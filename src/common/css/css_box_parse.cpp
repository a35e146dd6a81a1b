#include "common/css/css_color.h"
#include "common/geometry/css_box.h"

#include <cstring>

namespace qorhtml {

// Reading a box from the declaration table: the parsing half of CSSBox (its geometry is in
// common/geometry/css_box.cpp).

namespace {

// Property numbers of one border side.
struct SideProperties {
    CSS::Property width;
    CSS::Property style;
    CSS::Property color;
};

// Sides in the order top, right, bottom, left.
constexpr SideProperties kSides[4] = {
    {CSS::BORDER_TOP_WIDTH, CSS::BORDER_TOP_STYLE, CSS::BORDER_TOP_COLOR},
    {CSS::BORDER_RIGHT_WIDTH, CSS::BORDER_RIGHT_STYLE, CSS::BORDER_RIGHT_COLOR},
    {CSS::BORDER_BOTTOM_WIDTH, CSS::BORDER_BOTTOM_STYLE, CSS::BORDER_BOTTOM_COLOR},
    {CSS::BORDER_LEFT_WIDTH, CSS::BORDER_LEFT_STYLE, CSS::BORDER_LEFT_COLOR},
};

// Corners in the order top-left, top-right, bottom-right, bottom-left.
constexpr CSS::Property kCorners[4] = {
    CSS::BORDER_TOP_LEFT_RADIUS,
    CSS::BORDER_TOP_RIGHT_RADIUS,
    CSS::BORDER_BOTTOM_RIGHT_RADIUS,
    CSS::BORDER_BOTTOM_LEFT_RADIUS,
};

constexpr CSS::Property kPaddings[4] = {
    CSS::PADDING_TOP,
    CSS::PADDING_RIGHT,
    CSS::PADDING_BOTTOM,
    CSS::PADDING_LEFT,
};

// The box parser reads every length with pixels as the default unit, so "1em" is 1 pixel.
constexpr int kBoxUnit = 1;

bool is(const char* text, const char* keyword)
{
    return std::strcmp(text, keyword) == 0;
}

// Style code of a keyword, or 0 for any other text (which leaves the code as it was).
uint32_t style_code(const char* text)
{
    if (is(text, "none"))
        return CSSBox::kStyleNone;
    if (is(text, "solid"))
        return CSSBox::kSolid;
    if (is(text, "outset"))
        return CSSBox::kOutset;
    if (is(text, "inset"))
        return CSSBox::kInset;
    return 0;
}

} // namespace

void CSSBox::parse_border(CSS::DeclarationTable table)
{
    if (table == nullptr)
        return;
    const char* const* normal = table[0];

    // Horizontal margins and which of them are "auto".
    const char* left = normal[CSS::MARGIN_LEFT];
    const char* right = normal[CSS::MARGIN_RIGHT];
    if (left != nullptr && is(left, "auto")) {
        if (right == nullptr) {
            auto_margins = 3;
        } else if (is(right, "auto")) {
            auto_margins = 2;
        } else {
            margins[1].parse(right, kBoxUnit);
            auto_margins = 3;
        }
    } else {
        if (left != nullptr)
            margins[3].parse(left, kBoxUnit);
        if (right != nullptr) {
            if (is(right, "auto"))
                auto_margins = 1;
            else
                margins[1].parse(right, kBoxUnit);
        }
    }
    if (normal[CSS::MARGIN_TOP] != nullptr)
        margins[0].parse(normal[CSS::MARGIN_TOP], kBoxUnit);
    if (normal[CSS::MARGIN_BOTTOM] != nullptr)
        margins[2].parse(normal[CSS::MARGIN_BOTTOM], kBoxUnit);

    // Border widths hold in every state; styles and colours come from each state's row.
    for (int side = 0; side < 4; ++side) {
        const SideProperties& p = kSides[side];
        if (normal[p.width] != nullptr)
            border_widths[side].parse(normal[p.width], kBoxUnit);
        for (int state = 0; state < CSS::kStateCount; ++state) {
            const char* style = table[state][p.style];
            if (style != nullptr) {
                const uint32_t code = style_code(style);
                if (code != 0)
                    border_styles[state][side] = code;
            }
            const char* color = table[state][p.color];
            if (color != nullptr)
                border_colors[state][side] = parse_color(color);
        }
    }

    // "h v" gives both radii; a single length serves for both.
    for (int corner = 0; corner < 4; ++corner) {
        const char* text = normal[kCorners[corner]];
        if (text == nullptr)
            continue;
        radius_h[corner].parse(text, kBoxUnit);
        const char* space = std::strrchr(text, ' ');
        radius_v[corner].parse(space != nullptr ? space + 1 : text, kBoxUnit);
    }

    for (int side = 0; side < 4; ++side) {
        if (normal[kPaddings[side]] != nullptr)
            paddings[side].parse(normal[kPaddings[side]], kBoxUnit);
    }
}

} // namespace qorhtml
