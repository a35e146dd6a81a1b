#pragma once

#include "common/engine/block.h"

#include <cstdint>
#include <unordered_map>

namespace qorhtml {

// Where the positioned (relative, absolute, fixed) Blocks below a Block may paint. Layout moves them
// after their ancestors' extents are known, so they may stand outside every ancestor's box: the
// drawing walk goes through an ancestor outside the clip to them when their reach meets the clip.
// A reach is in CSS pixels relative to the origin of the Block's children; a fixed Block below
// (placed at the surface's origin) makes it reach everywhere.
struct PositionedReach {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool everywhere = false;

    // The reach of every Block with a positioned Block below it (Blocks below a hidden Block or
    // inside a scroll area, which draws its own content, are not counted), in one walk of the tree.
    static std::unordered_map<const HtmlBackend::Block*, PositionedReach>
    of_tree(const HtmlBackend::Block& root);

    // Device pixels that the reach, zoomed and with each level's rounding, may miss by.
    static constexpr int kSlack = 256;
};

} // namespace qorhtml
