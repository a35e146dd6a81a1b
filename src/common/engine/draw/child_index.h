#pragma once

#include "common/engine/block.h"
#include "common/engine/draw/positioned_reach.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qorhtml {

// What the drawing walk meets among the children of one element, in its two passes (static children,
// then positioned ones): the child Blocks, and in place of a text Block the pieces of its lines.
// They are sorted into what the walk may pass over without visiting and what it must always visit.
// An item the walk may pass over is one that draw_block would skip itself: it has a width and a
// height and is not fixed, and nothing of it is painted outside its rectangle (a list item's marker
// is, so list items are always visited); the rectangle of a child with positioned Blocks below it
// takes in their reach. Its rectangle relative to the origin of the children is
// known from layout alone; bounding boxes of every run of them from the first and to the last let one
// is_clipped question rule out a whole run, so a band of a long receipt finds its first and last
// visible line in a logarithmic number of questions. The answer is exact for any order of the items
// (block flow orders them by y, which makes it tight).
class ChildIndex {
public:
    using Block = HtmlBackend::Block;
    // is_clipped of the back end: true when (x, y, w, h) lies wholly outside the clip.
    using Clipped = std::function<bool(int x, int y, int w, int h)>;

    // A child Block (piece -1), or piece `piece` of the text Block `child`.
    struct Item {
        uint32_t child;
        int32_t piece;

        bool operator<(const Item& other) const
        {
            return child != other.child ? child < other.child : piece < other.piece;
        }
    };

    // Elements with fewer items are walked item by item.
    static constexpr size_t kMinItems = 32;

    // Whether an element has enough items for an index (a look at 32 children at most).
    static bool worthIndexing(const Block& element);

    // Where the positioned Blocks below a child may paint; null when it has none.
    using ReachOf = std::function<const PositionedReach*(const Block& child)>;

    ChildIndex(const Block& element, float zoom, const ReachOf& reach_of);

    // The items of pass 0 or 1 the walk must visit for a clip, given the device origin of the
    // children, in document order. Asks `clipped` O(log n) times.
    std::vector<Item> visible(int pass, int origin_x, int origin_y, const Clipped& clipped) const;
    // Those of both passes, in document order: the items that placement must place.
    std::vector<Item> visible_in_order(int origin_x, int origin_y, const Clipped& clipped) const;

private:
    struct Box {
        int64_t left, top, right, bottom; // device pixels relative to the children's origin
    };
    struct Pass {
        std::vector<Item> skippable; // ascending
        std::vector<Box> prefix;     // bounding box of skippable[0..i]
        std::vector<Box> suffix;     // bounding box of skippable[i..]
        std::vector<Item> always;    // ascending
    };

    Pass passes_[2];
};

} // namespace qorhtml
