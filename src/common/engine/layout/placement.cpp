#include "common/engine/draw/child_index.h"
#include "common/engine/draw/z_passes.h"
#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"
#include "common/engine/layout/layout_arith.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace qorhtml {

// Placement: the laid-out tree (CSS pixels, positions relative to the parent) in device pixels at
// the engine's zoom, and the geometry of the back end's objects. place_block and place_children
// place a whole subtree at once; draw places lazily, only the Blocks it meets and only when their
// layout, the zoom or their origin changed since it last placed them.

namespace {

typedef HtmlCore::Block Block;

// A device length: zoom times a CSS length, rounded half away from zero.
int zoomed(float zoom, int64_t css)
{
    return round_to_int(zoom * static_cast<float>(css));
}

bool isSet(const CSSValue& value)
{
    return value.unit != 0;
}

} // namespace

void placePiece(float z, Block::LinePiece& p, int x0, int y0)
{
    // the far edges are rounded, not the sizes, as for a Block
    p.screen_x = addSat(x0, zoomed(z, p.x));
    p.screen_y = addSat(y0, zoomed(z, p.y));
    p.screen_w = nonNegative(subSat(addSat(x0, zoomed(z, int64_t(p.x) + p.width)), p.screen_x));
    p.screen_h = nonNegative(subSat(addSat(y0, zoomed(z, int64_t(p.y) + p.height)), p.screen_y));
}

HtmlCorePrivate::HtmlCorePrivate() = default;
HtmlCorePrivate::~HtmlCorePrivate() = default;

void HtmlCorePrivate::note_layout()
{
    // drawing walks outside draw (a back end's own) may have asked before this layout
    positioned_reaches_valid = false;
    if (layout_changed)
        return;
    layout_changed = true;
    child_index.clear();
    z_passes.reset();
    object_blocks.clear();
    object_blocks_valid = false;
}

const PositionedReach* HtmlCorePrivate::positioned_reach(const HtmlCore& core, const Block& b)
{
    if (!positioned_reaches_valid) {
        positioned_reaches = PositionedReach::of_tree(core.root);
        positioned_reaches_valid = true;
    }
    if (positioned_reaches.empty())
        return nullptr;
    const auto found = positioned_reaches.find(&b);
    return found == positioned_reaches.end() ? nullptr : &found->second;
}

bool HtmlCorePrivate::reach_shows(HtmlCore& core, const Block& b)
{
    const PositionedReach* reach = positioned_reach(core, b);
    if (!reach)
        return false;
    if (reach->everywhere)
        return true;
    // the children of a Block the walk goes through (never a scroll area) stand at its corner
    const int64_t slack = PositionedReach::kSlack;
    const int64_t left = int64_t(b.screen_x) + zoomed(core.zoom, reach->left) - slack;
    const int64_t top = int64_t(b.screen_y) + zoomed(core.zoom, reach->top) - slack;
    const int64_t right = int64_t(b.screen_x) + zoomed(core.zoom, reach->right) + slack;
    const int64_t bottom = int64_t(b.screen_y) + zoomed(core.zoom, reach->bottom) + slack;
    const int x = clampToInt(left), y = clampToInt(top);
    return !core.is_clipped(x, y, clampToInt(right - x), clampToInt(bottom - y));
}

void HtmlCorePrivate::sync_generation(HtmlCore& core)
{
    if (!layout_changed && core.zoom == placed_zoom)
        return;
    note_layout();
    if (++generation == 0) {
        // the count went round: no Block may keep a generation that a later one could equal
        std::vector<Block*> open{&core.root};
        while (!open.empty()) {
            Block* b = open.back();
            open.pop_back();
            b->placed_.generation = 0;
            for (const auto& child : b->children)
                open.push_back(child.get());
        }
        generation = 1;
    }
    layout_changed = false;
    placed_zoom = core.zoom;
}

std::optional<HtmlCorePrivate::Origin> HtmlCorePrivate::place_one(HtmlCore& core, Block* b, int x0, int y0)
{
    // 1. text runs are drawn through their pieces; hidden elements have no place
    if (b->type == Block::TEXT || b->type == Block::HIDDEN)
        return std::nullopt;
    // 3. the far edges are rounded, not the sizes, so that adjacent boxes meet without gaps
    const float z = core.zoom;
    const int64_t x = b->x;
    const int64_t y = b->y;
    b->screen_x = addSat(x0, zoomed(z, x));
    b->screen_y = addSat(y0, zoomed(z, y));
    b->screen_w = nonNegative(subSat(addSat(x0, zoomed(z, x + b->width)), b->screen_x));
    b->screen_h = nonNegative(subSat(addSat(y0, zoomed(z, y + b->height)), b->screen_y));
    // 4. the back end's objects
    int bx, by, bw, bh;
    switch (b->type) {
    case Block::BUTTON:
        if (b->objects().input) {
            b->border_box(bx, by, bw, bh);
            b->objects().input->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        return Origin{b->screen_x, b->screen_y};
    case Block::SPACE:
    case Block::FRAGMENT:
        return std::nullopt;
    case Block::INPUT:
    case Block::SELECT:
        if (b->objects().input) {
            b->border_box(bx, by, bw, bh);
            b->objects().input->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        return std::nullopt;
    case Block::IMG:
        if (b->objects().image) {
            if (isSet(b->width_value) || isSet(b->height_value)) {
                b->content_box(bx, by, bw, bh);
                b->objects().image->set_size(bx, by, nonNegative(bw), nonNegative(bh), z);
            } else {
                // natural size times the zoom, at the content box's corner
                b->objects().image->set_size(addSat(b->screen_x, zoomed(z, b->edge_width(3))),
                                             addSat(b->screen_y, zoomed(z, b->edge_width(0))), -1, -1, z);
            }
        }
        return std::nullopt;
    case Block::VIDEO:
        if (b->objects().video) {
            b->content_box(bx, by, bw, bh);
            b->objects().video->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        return std::nullopt;
    default:
        break;
    }
    if (b->type <= Block::HIDDEN || b->type == Block::AUDIO)
        return std::nullopt;
    if (b->objects().scroll_area) {
        b->border_box(bx, by, bw, bh);
        b->objects().scroll_area->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        // the back end keeps the offsets in device pixels of the zoomed content (it rescales them
        // when the zoom changes), so they are not zoomed again here
        return Origin{subSat(b->screen_x, round_to_int(b->objects().scroll_area->scroll_x)),
                      subSat(b->screen_y, round_to_int(b->objects().scroll_area->scroll_y))};
    }
    return Origin{b->screen_x, b->screen_y};
}

void HtmlCorePrivate::ensure_placed(HtmlCore& core, Block* b, int x0, int y0)
{
    if (b->type == Block::TEXT || b->type == Block::HIDDEN)
        return;
    // 2. fixed Blocks stand at the painting surface's origin
    if (b->position == 3)
        core.get_origin(x0, y0);
    Block::Placement& placed = b->placed_;
    if (placed.generation == generation && placed.x == x0 && placed.y == y0)
        return;
    const std::optional<Origin> children = place_one(core, b, x0, y0);
    placed.generation = generation;
    placed.x = x0;
    placed.y = y0;
    placed.has_children = children.has_value();
    if (children) {
        placed.child_x = children->x;
        placed.child_y = children->y;
    }
}

std::optional<HtmlCorePrivate::Origin> HtmlCorePrivate::children_origin(const Block& element) const
{
    const Block::Placement& placed = element.placed_;
    // a layout or zoom since the last draw voids every placement, though the generation has not moved yet
    if (layout_changed || placed_zoom != element.core->zoom || placed.generation != generation ||
        !placed.has_children)
        return std::nullopt;
    return Origin{placed.child_x, placed.child_y};
}

void HtmlCorePrivate::place_visible(HtmlCore& core, Block* b, int x0, int y0)
{
    ensure_placed(core, b, x0, y0);
    const std::optional<Origin> origin = children_origin(*b);
    // the subtree of a Block that the walk skips (draw_block's own test) needs no place
    if (!origin || (b->width != 0 && b->height != 0 &&
                    core.is_clipped(b->screen_x, b->screen_y, zoomed(core.zoom, b->extent_width),
                                    zoomed(core.zoom, b->extent_height))))
        return;
    auto place = [&](size_t i) {
        boost::shared_ptr<Block> child = b->children[i]; // held while it is placed
        place_visible(core, child.get(), origin->x, origin->y);
    };
    if (const ChildIndex* index = index_of(*b, core.zoom)) {
        const ChildIndex::Clipped clipped = [&core](int x, int y, int w, int h) {
            return core.is_clipped(x, y, w, h);
        };
        for (const ChildIndex::Item& item : index->visible_in_order(origin->x, origin->y, clipped)) {
            if (item.piece < 0)
                place(item.child);
            else
                placePiece(core.zoom, b->children[item.child]->pieces[static_cast<size_t>(item.piece)],
                           origin->x, origin->y);
        }
        return;
    }
    for (size_t i = 0; i < b->children.size(); ++i) {
        for (Block::LinePiece& piece : b->children[i]->pieces)
            placePiece(core.zoom, piece, origin->x, origin->y);
        place(i);
    }
}

void HtmlCorePrivate::place_objects(HtmlCore& core, int x, int y)
{
    if (!object_blocks_valid) {
        object_blocks.clear();
        std::vector<Block*> stack = {&core.root};
        while (!stack.empty()) {
            Block* b = stack.back();
            stack.pop_back();
            if (b->objects().input || b->objects().image || b->objects().video || b->objects().scroll_area)
                object_blocks.push_back(b);
            for (size_t i = b->children.size(); i-- > 0;)
                stack.push_back(b->children[i].get());
        }
        object_blocks_valid = true;
    }
    for (Block* object : object_blocks) {
        path.clear();
        for (Block* b = object; b; b = b->parent)
            path.push_back(b);
        if (path.back() != &core.root)
            continue;
        // down from the root, each Block at the origin its parent gives its children
        int ox = x, oy = y;
        for (size_t i = path.size(); i-- > 0;) {
            Block* b = path[i];
            ensure_placed(core, b, ox, oy);
            const std::optional<Origin> children = children_origin(*b);
            if (i == 0 || !children)
                break; // an element that places no children (a select, say) leaves them where they are
            ox = children->x;
            oy = children->y;
        }
    }
}

const ChildIndex* HtmlCorePrivate::index_of(const Block& element, float zoom)
{
    if (!ChildIndex::worthIndexing(element))
        return nullptr;
    std::unique_ptr<ChildIndex>& slot = child_index[&element];
    if (!slot)
        slot.reset(new ChildIndex(element, zoom, [this, core = element.core](const Block& child) {
            return core ? positioned_reach(*core, child) : nullptr;
        }));
    return slot.get();
}

void HtmlCore::place_block(Block* b, int x0, int y0)
{
    // a text Block is not placed itself: the pieces of its lines are, where its siblings are
    if (b->type == Block::TEXT) {
        for (Block::LinePiece& piece : b->pieces)
            placePiece(zoom, piece, x0, y0);
        return;
    }
    if (b->type == Block::HIDDEN)
        return;
    // 2. fixed Blocks stand at the painting surface's origin
    if (b->position == 3)
        get_origin(x0, y0);
    // not where draw placed it, as far as draw knows
    b->placed_.generation = 0;
    if (const std::optional<HtmlCorePrivate::Origin> children = work_->place_one(*this, b, x0, y0))
        place_children(b, children->x, children->y);
}

void HtmlCore::place_children(Block* b, int x, int y)
{
    // the children stand where this call puts them, not where draw would
    b->placed_.has_children = false;
    for (size_t i = 0; i < b->children.size(); ++i) {
        boost::shared_ptr<Block> child = b->children[i]; // held while it is placed
        place_block(child.get(), x, y);
    }
}

} // namespace qorhtml
