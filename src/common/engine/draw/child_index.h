#pragma once

#include "common/engine/block.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qorhtml {

// The children of one element as the drawing walk meets them in its two passes (static children,
// then positioned ones), sorted into what the walk may pass over without visiting and what it must
// always visit. A child the walk may pass over is one that draw_block would skip itself: it has a
// width and a height and is not fixed, and nothing of it is painted outside its rectangle (a list
// item's marker is, so list items are always visited). Its rectangle relative to the origin of the
// children is known from layout alone; bounding boxes of every run of them from the first and to the
// last let one is_clipped question rule out a whole run, so a band of a long receipt finds its first
// and last visible line in a logarithmic number of questions. The answer is exact for any order of
// the children (block flow orders them by y, which makes it tight).
class ChildIndex {
public:
    using Block = HtmlBackend::Block;
    // is_clipped of the back end: true when (x, y, w, h) lies wholly outside the clip.
    using Clipped = std::function<bool(int x, int y, int w, int h)>;

    // Elements with fewer children are walked child by child.
    static constexpr size_t kMinChildren = 32;

    ChildIndex(const Block& element, float zoom);

    // The children of pass 0 or 1 the walk must visit for a clip, given the device origin of the
    // children, in document order. Asks `clipped` O(log n) times.
    std::vector<uint32_t> visible(int pass, int origin_x, int origin_y, const Clipped& clipped) const;
    // Those of both passes, in document order: the children that placement must place.
    std::vector<uint32_t> visible_in_order(int origin_x, int origin_y, const Clipped& clipped) const;

private:
    struct Box {
        int64_t left, top, right, bottom; // device pixels relative to the children's origin
    };
    struct Pass {
        std::vector<uint32_t> skippable; // child indices, ascending
        std::vector<Box> prefix;         // bounding box of skippable[0..i]
        std::vector<Box> suffix;         // bounding box of skippable[i..]
        std::vector<uint32_t> always;    // child indices, ascending
    };

    Pass passes_[2];
};

} // namespace qorhtml
