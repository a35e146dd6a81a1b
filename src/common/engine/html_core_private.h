#pragma once

#include "common/css/css.h"
#include "common/engine/block.h"
#include "common/engine/draw/positioned_reach.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qorhtml {

class CSSBox;
class ChildIndex;
class HtmlCore;
class StylePool;
class ZPasses;

// A rectangle in device pixels.
struct DeviceRect {
    int x, y, w, h;
};

// The border, padding and content box of a placed margin box (Block::border_box and the others, for
// a Block or a line piece, which has its text Block's box).
DeviceRect borderBoxOf(const CSSBox& box, float zoom, const DeviceRect& margin_box);
DeviceRect paddingBoxOf(const CSSBox& box, float zoom, const DeviceRect& margin_box);
DeviceRect contentBoxOf(const CSSBox& box, float zoom, const DeviceRect& margin_box);
// The device rectangle of a line piece whose parent places its children at (x0, y0), as place_block
// gives a Block's.
void placePiece(float zoom, HtmlBackend::Block::LinePiece& piece, int x0, int y0);

// The engine's working state between and during its steps; none of it is part of the contract with
// a back end, so it lives here and not in html_core.h. Only the engine's own sources include this.
struct HtmlCorePrivate {
    using Block = HtmlBackend::Block;

    // Nesting depth of the build: deeper block elements are built without a level of their own.
    static constexpr int kMaxBuildDepth = 200;
    // Nesting depth of the drawing walk: Blocks deeper than the build can nest them are not painted.
    static constexpr int kMaxDrawDepth = kMaxBuildDepth + 8;

    // ---- load ----
    // The sheet a load starts from: the last CSS file, what was appended outside a load, or a sheet
    // a back end put into `css` itself.
    boost::shared_ptr<CSS> base_css;
    // The sheet the last load ended with (the base plus that document's head style).
    boost::shared_ptr<CSS> loaded_css;
    bool in_load = false;
    // Set while ~HtmlCore runs: the back end is gone, so Blocks must not call its operations.
    bool backend_gone = false;
    int build_depth = 0;
    // Equal boxes and fonts met so far, while a load builds the tree.
    StylePool* style_pool = nullptr;

    // ---- placement and drawing ----
    int draw_depth = 0;
    // Blocks placed by draw carry the generation they were placed in; layout, clear and a new zoom
    // start a new one, so that the walk places every Block it meets again.
    uint32_t generation = 1;
    bool layout_changed = true;
    float placed_zoom = 0.0f;
    // The children of large elements in runs the walk can pass over (keys are the elements).
    std::unordered_map<const Block*, std::unique_ptr<ChildIndex>> child_index;
    // The Blocks whose back-end objects have a geometry (controls, images, videos, scroll areas),
    // in document order: a toolkit routes events by that geometry, so they stay placed on every
    // draw, also outside the clip.
    std::vector<Block*> object_blocks;
    bool object_blocks_valid = false;
    std::vector<Block*> path; // scratch for place_objects
    // The reach of the positioned Blocks below each Block that has some (empty for most pages):
    // the walk goes on through a Block outside the clip when that reach meets it.
    std::unordered_map<const Block*, PositionedReach> positioned_reaches;
    bool positioned_reaches_valid = false;

    // ---- z levels ----
    // The passes over a tree of several z levels, made by the first draw after a layout (or a change
    // of z levels); in use while draw walks one of its passes.
    std::shared_ptr<ZPasses> z_passes; // held by the walk while it uses it
    bool z_pass_active = false;
    // Set by draw_through for the draw_children call it makes, which takes and clears it.
    bool positioned_only = false;

    struct Origin {
        int x, y;
    };

    HtmlCorePrivate();
    ~HtmlCorePrivate();

    // A layout, a new document or a cleared one: every placement of draw is void, and no Block
    // pointer is kept past this point.
    void note_layout();
    // Starts a new generation when the layout or the zoom changed since the last draw.
    void sync_generation(HtmlCore& core);
    // Steps 2-4 of place_block for the Block alone (the caller resolves a fixed Block's origin): its
    // device rectangle and its object's geometry. Answers the origin of its children, or nothing
    // when place_block would not place them.
    std::optional<Origin> place_one(HtmlCore& core, Block* b, int x0, int y0);
    // Places the Block at (x0, y0), its parent's children origin (a fixed Block at get_origin),
    // unless draw placed it there in this generation already.
    void ensure_placed(HtmlCore& core, Block* b, int x0, int y0);
    // The origin of an element's children as draw placed them in this generation, if it did.
    std::optional<Origin> children_origin(const Block& element) const;
    // Places a subtree as place_block would, passing over the parts outside the clip.
    void place_visible(HtmlCore& core, Block* b, int x0, int y0);
    // Where the positioned Blocks below `b` may paint, if it has any (found in one walk of the tree
    // after each layout).
    const PositionedReach* positioned_reach(const HtmlCore& core, const Block& b);
    // Whether the reach of the positioned Blocks below `b`, at its corner, meets the clip.
    bool reach_shows(HtmlCore& core, const Block& b);
    // Every object Block placed as draw at (x, y) would place it, and the Blocks above it.
    void place_objects(HtmlCore& core, int x, int y);
    // The positioned Blocks below b, a Block outside the clip (or below one) that holds some,
    // drawn as draw_block draws them; nothing of b itself is painted.
    void draw_through(HtmlCore& core, Block* b);
    // Line piece j of a text Block, as draw_block draws a Block of its type.
    void draw_piece(HtmlCore& core, Block* text, size_t j);
    // The marker of list item `item` in `list`, the n-th numbered item of this pass.
    void draw_marker(HtmlCore& core, const Block& list, const Block& item, int n);
    // The index of an element with many children, made when first asked; null for few children.
    const ChildIndex* index_of(const Block& element, float zoom);
};

} // namespace qorhtml
