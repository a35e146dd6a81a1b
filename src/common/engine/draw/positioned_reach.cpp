/*
 * Computes, bottom-up in one recursive walk, the area that positioned Blocks below a Block may
 * cover. Each call merges its children's own boxes with the reaches of their subtrees, shifted
 * into its own coordinates, and records the result in a map shared by the whole walk. A Block for
 * which the walk found nothing gets no entry.
 */
#include "common/engine/draw/positioned_reach.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qorhtml {

namespace {

using Block = HtmlBackend::Block;
using Reaches = std::unordered_map<const Block*, PositionedReach>;

void add(std::optional<PositionedReach>& into, const PositionedReach& r)
{
    // The first rectangle is copied whole; merging it with a default one would stretch the reach
    // to the origin.
    if (!into) {
        into = r;
        return;
    }
    into->everywhere = into->everywhere || r.everywhere;
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

PositionedReach box(int64_t x, int64_t y, int64_t w, int64_t h)
{
    // A negative extent counts as zero, so x 10 with w -5 spans 10 to 10 and right never falls
    // below left.
    return PositionedReach{x, y, x + std::max<int64_t>(w, 0), y + std::max<int64_t>(h, 0), false};
}

// Deeper than the build nests Blocks (a back end's own additions): reach everywhere.
constexpr int kMaxDepth = 512;

// The reach of b's positioned descendants relative to b's children origin; nothing when it has none.
std::optional<PositionedReach> reachOf(const Block& b, int depth, Reaches& out)
{
    std::optional<PositionedReach> reach;
    if (depth > kMaxDepth) {
        if (b.children.empty())
            return reach;
        // The subtree is not walked from here, so it is assumed to paint anywhere; the flag
        // survives every merge on the way up.
        PositionedReach anywhere;
        anywhere.everywhere = true;
        out[&b] = anywhere;
        return anywhere;
    }
    for (const auto& child : b.children) {
        const Block& c = *child;
        if (c.type == Block::HIDDEN)
            continue;
        if (c.type == Block::TEXT) {
            // the pieces of a relatively positioned text move with it
            if (c.position != 0)
                for (const Block::LinePiece& p : c.pieces)
                    add(reach, box(p.x, p.y, p.extent_width, p.height));
            continue;
        }
        // A scroll area cuts off only what lies inside it; its own box still counts below when it
        // is positioned.
        const std::optional<PositionedReach> below =
            c.objects().scroll_area ? std::nullopt : reachOf(c, depth + 1, out);
        if (c.position == 3) {
            PositionedReach anywhere;
            anywhere.everywhere = true;
            add(reach, anywhere);
        } else if (c.position != 0) {
            add(reach, box(c.x, c.y, c.extent_width, c.extent_height));
        }
        if (below) {
            // The child's reach is relative to its own children origin: left 5 under c.x 20
            // becomes 25 here.
            PositionedReach moved = *below;
            moved.left += c.x;
            moved.right += c.x;
            moved.top += c.y;
            moved.bottom += c.y;
            add(reach, moved);
        }
    }
    if (reach)
        out[&b] = *reach;
    return reach;
}

} // namespace

std::unordered_map<const HtmlBackend::Block*, PositionedReach> PositionedReach::of_tree(const Block& root)
{
    Reaches out;
    reachOf(root, 0, out);
    return out;
}

} // namespace qorhtml
