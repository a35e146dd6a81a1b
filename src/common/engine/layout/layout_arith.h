#pragma once

#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/size_request.h"

#include <cstdint>
#include <limits>

namespace qorhtml {

// Saturating integer arithmetic for the layout steps: every sum or product of CSS lengths is formed
// in 64 bits and brought back into the int range, so that huge declared sizes cannot wrap.

// A 64-bit intermediate clamped to the int range.
inline int clampToInt(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

inline int addSat(int64_t a, int64_t b)
{
    return clampToInt(a + b);
}

inline int subSat(int64_t a, int64_t b)
{
    return clampToInt(a - b);
}

// A size handed on to a back end or kept as a box size: never below 0.
inline int nonNegative(int value)
{
    return value < 0 ? 0 : value;
}

// A CSSValue used as a length: its pixels when it has a pixel value, else 0.
inline int lengthOf(const CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

// The pixels of a request: px when it limits at all, else 0.
inline int requestPixels(const SizeRequest& request)
{
    return request.mode != 0 ? request.px : 0;
}

// A request that limits with a negative px is taken as exactly 0.
inline void normaliseRequest(SizeRequest& request)
{
    if (request.mode != 0 && request.px < 0)
        request = SizeRequest{2, 0};
}

inline bool sameRequest(const SizeRequest& a, const SizeRequest& b)
{
    return a.mode == b.mode && a.px == b.px;
}

// Left plus right, and top plus bottom, margin + border + padding of a Block in CSS pixels.
inline int horizontalEdges(const HtmlBackend::Block& block)
{
    return addSat(block.edge_width(3), block.edge_width(1));
}

inline int verticalEdges(const HtmlBackend::Block& block)
{
    return addSat(block.edge_width(0), block.edge_width(2));
}

// The mark stored in last_height_request of a Block whose layout does not depend on the height it
// is offered (and in last_width_request of table rows and cells, which relays them out every time).
constexpr SizeRequest kHeightIndependent = {2, -20000};

} // namespace qorhtml
