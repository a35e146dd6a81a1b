#pragma once

#include "common/css/css.h"
#include "common/css/css_value.h"
#include "common/geometry/size_request.h"

#include <cstdint>

namespace qorhtml {

// The computed box of one block: margins, border widths, per-state border colours and styles,
// paddings and corner radii. Blocks hold it through a shared pointer; equal boxes are shared.
class CSSBox {
public:
    // Border style codes; a code below kSolid draws no border.
    enum : uint32_t { kStyleUndeclared = 0, kStyleNone = 1, kSolid = 2, kOutset = 3, kInset = 4 };
    // Marks a border colour that was not declared (no valid colour in this use).
    static constexpr uint32_t kNoColor = 256;

    CSSBox();

    // Fills the box from the declaration table (five state rows of value texts or null); the
    // parsing half of the class, in common/css/css_box_parse.cpp.
    void parse_border(CSS::DeclarationTable table);
    // Resolves the percentage entries: vertical sides and radii against height, the rest against width.
    void resolve(const SizeRequest& width, const SizeRequest& height);
    // Equality for sharing; a box holding a percentage equals nothing.
    bool operator==(const CSSBox& other) const;
    bool operator!=(const CSSBox& other) const { return !(*this == other); }

    // Width of side 0 top, 1 right, 2 bottom, 3 left in CSS pixels, whatever its style (3 when unset).
    int raw_border_width(int side) const;
    // Drawn width of a side: 0 unless its normal-state style draws a border.
    int border_width(int side) const;
    // Packed colour of a side in an interaction state, outset/inset shading applied; 0 when not drawn.
    uint32_t border_color(int side, int state) const;

    CSSValue margins[4];                         // top, right, bottom, left
    CSSValue border_widths[4];                   // top, right, bottom, left
    uint32_t border_colors[CSS::kStateCount][4]; // per state; kNoColor when undeclared
    uint32_t border_styles[CSS::kStateCount][4]; // per state; codes above
    CSSValue paddings[4];                        // top, right, bottom, left
    CSSValue radius_h[4];                        // top-left, top-right, bottom-right, bottom-left
    CSSValue radius_v[4];                        // same corners
    int32_t auto_margins = 0;                    // 0 none, 1 right "auto", 2 both "auto", 3 left "auto"
};

// The effective border colours of a box in one state: top, right, bottom, left.
struct BorderColors {
    BorderColors(const CSSBox& box, int state);

    uint32_t colors[4];
};

// Border widths (top, right, bottom, left) and corner radii as (horizontal, vertical) pairs
// (top-left, top-right, bottom-right, bottom-left) in device pixels at a zoom factor.
struct BorderMetrics {
    BorderMetrics(const CSSBox& box, float zoom);

    int32_t widths[4];
    int32_t radii[8];
};

} // namespace qorhtml
