#include "common/engine/draw/child_index.h"

#include "common/css/css_value.h"
#include "common/geometry/css_box.h"

#include <algorithm>

namespace qorhtml {

namespace {

using Block = HtmlBackend::Block;

// Coordinates within this bound, and an origin within it, add without saturating anywhere in
// placement, so a child's rectangle is exactly its index rectangle moved by the origin.
constexpr int64_t kExactBound = int64_t(1) << 29;

int64_t zoomed(float zoom, int64_t css)
{
    return round_to_int(zoom * static_cast<float>(css));
}

// A break or source element paints nothing but its box (no content, no children walk).
bool paintsNothing(const Block& b)
{
    if (b.type != Block::BR && b.type != Block::SOURCE)
        return false;
    for (int side = 0; side < 4; ++side)
        if (b.box->border_width(side) != 0)
            return false;
    for (int s = 0; s < CSS::kStateCount; ++s)
        if (b.objects().border_image[s] || b.objects().bg_image[s] || (b.background_color[s] & 0xFF) != 0)
            return false;
    return true;
}

bool within(int64_t v, int64_t bound)
{
    return v >= -bound && v <= bound;
}

} // namespace

bool ChildIndex::worthIndexing(const Block& element)
{
    const auto& children = element.children;
    if (children.size() >= kMinItems)
        return true;
    size_t items = 0;
    for (const auto& child : children)
        items += child->type == Block::TEXT ? child->pieces.size() : 1;
    return items >= kMinItems;
}

ChildIndex::ChildIndex(const Block& element, float zoom, const ReachOf& reach_of)
{
    const auto& children = element.children;
    for (size_t i = 0; i < children.size(); ++i) {
        const Block& c = *children[i];
        const uint32_t index = static_cast<uint32_t>(i);
        // a text Block is drawn through the pieces of its lines, each tested as draw_block tests a
        // Block; hidden Blocks are neither placed nor painted
        if (c.type == Block::TEXT) {
            Pass& pass = passes_[c.position == 0 ? 0 : 1];
            for (size_t j = 0; j < c.pieces.size(); ++j) {
                const Block::LinePiece& p = c.pieces[j];
                const Item item{index, static_cast<int32_t>(j)};
                if (p.width == 0 || p.height == 0) {
                    pass.always.push_back(item);
                    continue;
                }
                const int64_t x = zoomed(zoom, p.x), y = zoomed(zoom, p.y);
                pass.skippable.push_back(item);
                pass.prefix.push_back(
                    Box{x, y, x + zoomed(zoom, p.extent_width), y + zoomed(zoom, p.height)});
            }
            continue;
        }
        if (c.type == Block::HIDDEN)
            continue;
        Pass& pass = passes_[c.position == 0 ? 0 : 1];
        const Item item{index, -1};
        // draw_block tests only Blocks with a width and a height (a break without a box paints nothing
        // whatever the test says); a fixed Block stands apart from its siblings, and a list item's
        // marker stands outside its box; positioned Blocks below it may stand anywhere in their reach
        const PositionedReach* reach = reach_of(c);
        if (((c.width == 0 || c.height == 0) && !paintsNothing(c)) || c.position == 3 ||
            c.type == Block::LI || (reach && reach->everywhere)) {
            pass.always.push_back(item);
            continue;
        }
        const int64_t x = zoomed(zoom, c.x), y = zoomed(zoom, c.y);
        Box box{x, y, x + zoomed(zoom, c.extent_width), y + zoomed(zoom, c.extent_height)};
        if (reach) {
            const int64_t slack = PositionedReach::kSlack;
            box = Box{std::min(box.left, x + zoomed(zoom, reach->left) - slack),
                      std::min(box.top, y + zoomed(zoom, reach->top) - slack),
                      std::max(box.right, x + zoomed(zoom, reach->right) + slack),
                      std::max(box.bottom, y + zoomed(zoom, reach->bottom) + slack)};
        }
        pass.skippable.push_back(item);
        pass.prefix.push_back(box);
    }
    for (Pass& pass : passes_) {
        pass.suffix = pass.prefix;
        for (size_t i = 1; i < pass.prefix.size(); ++i) {
            Box& b = pass.prefix[i];
            const Box& a = pass.prefix[i - 1];
            b = Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
        }
        for (size_t i = pass.suffix.size(); i-- > 1;) {
            Box& a = pass.suffix[i - 1];
            const Box& b = pass.suffix[i];
            a = Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
        }
    }
}

std::vector<ChildIndex::Item> ChildIndex::visible(int pass_number, int origin_x, int origin_y,
                                                  const Clipped& clipped) const
{
    const Pass& pass = passes_[pass_number == 0 ? 0 : 1];
    const size_t n = pass.skippable.size();
    size_t first = 0, end = n;
    // the union of all of them bounds every box of the pass
    const bool exact =
        n != 0 && within(origin_x, kExactBound) && within(origin_y, kExactBound) &&
        within(pass.prefix[n - 1].left, kExactBound) && within(pass.prefix[n - 1].top, kExactBound) &&
        within(pass.prefix[n - 1].right, kExactBound) && within(pass.prefix[n - 1].bottom, kExactBound);
    if (exact) {
        const auto outside = [&](const Box& b) {
            return clipped(static_cast<int>(origin_x + b.left), static_cast<int>(origin_y + b.top),
                           static_cast<int>(b.right - b.left), static_cast<int>(b.bottom - b.top));
        };
        // a box inside a clipped box is clipped too: every child before the first run whose
        // bounding box shows, and after the last one, is outside the clip
        size_t lo = 0, hi = n;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (outside(pass.prefix[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        first = lo;
        lo = first;
        hi = n;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (outside(pass.suffix[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        end = lo;
    }
    std::vector<Item> out;
    out.reserve(end - first + pass.always.size());
    size_t a = 0, k = first;
    while (a < pass.always.size() || k < end) {
        if (k < end && (a == pass.always.size() || pass.skippable[k] < pass.always[a]))
            out.push_back(pass.skippable[k++]);
        else
            out.push_back(pass.always[a++]);
    }
    return out;
}

std::vector<ChildIndex::Item> ChildIndex::visible_in_order(int origin_x, int origin_y,
                                                           const Clipped& clipped) const
{
    const std::vector<Item> first = visible(0, origin_x, origin_y, clipped);
    const std::vector<Item> second = visible(1, origin_x, origin_y, clipped);
    std::vector<Item> out(first.size() + second.size());
    std::merge(first.begin(), first.end(), second.begin(), second.end(), out.begin());
    return out;
}

} // namespace qorhtml
