/*
 * Drives layout from the viewport size and turns the result into device rectangles. resize makes
 * two requests from the new size, and layout_viewport records them, lays out the root and reports
 * its extents as the document size. place_block and place_children then call each other down the
 * tree, reading the positions and sizes that layout left, so placement must follow layout.
 */
#include "common/engine/html_core.h"

#include "common/style/css_value.h"

#include <climits>

namespace qorhtml {

// The engine's layout, inline and table steps and the placement. Until their full forms are in
// place every Block keeps the sizes the build gave it (0) and placement converts those to device
// rectangles.

void HtmlCore::layout(Block* block, SizeRequest& w, SizeRequest& h, int pass)
{
    block->x = 0;
    block->y = 0;
    block->last_width_request = w;
    block->last_height_request = h;
    block->last_pass = pass;
}

void HtmlCore::layout_viewport(SizeRequest& w, SizeRequest& h, int& dw, int& dh)
{
    width = w.mode != 0 ? w.px : 0;
    height = h.mode != 0 ? h.px : 0;
    // layout takes its requests by reference, so it gets copies and the caller's stay as they
    // were.
    SizeRequest wc = w;
    SizeRequest hc = h;
    layout(&root, wc, hc, 0);
    root.x = 0;
    root.y = 0;
    dw = root.extent_width;
    dh = root.extent_height;
}

void HtmlCore::resize(int w, int h)
{
    // An unchanged size does no work, so this call cannot be used to force a new layout.
    if (w == width && h == height)
        return;
    doc_width = doc_height = 0;
    SizeRequest wr = {2, w};
    SizeRequest hr = {2, h};
    layout_viewport(wr, hr, doc_width, doc_height);
}

void HtmlCore::layout_inline(Block*, SizeRequest&, SizeRequest&, int) {}

LineMetrics HtmlCore::emit_line(std::vector<boost::shared_ptr<Block>>&, int, std::u32string&,
                                std::vector<Block*>&, int, bool)
{
    LineMetrics empty;
    empty.ascent = INT_MIN;
    empty.descent = INT_MIN;
    return empty;
}

LineMetrics HtmlCore::measure_text(const std::string&, const CSSValue&)
{
    LineMetrics empty;
    empty.ascent = INT_MIN;
    empty.descent = INT_MIN;
    return empty;
}

LineMetrics HtmlCore::measure_run(std::u32string&, std::vector<Block*>&)
{
    LineMetrics empty;
    empty.ascent = INT_MIN;
    empty.descent = INT_MIN;
    return empty;
}

void HtmlCore::layout_table(Block*, SizeRequest&, SizeRequest&) {}

int HtmlCore::get_width(Block* block, int index, SizeRequest& request)
{
    if (index < 0 || index > 1)
        return 0;
    block->width_request[index] = request;
    block->intrinsic_width[index] = 0;
    return 0;
}

void HtmlCore::place_block(Block* block, int x0, int y0)
{
    if (block->type == Block::TEXT || block->type == Block::HIDDEN)
        return;
    // Position 3 drops the parent's origin that was passed in and takes the one from get_origin.
    if (block->position == 3)
        get_origin(x0, y0);
    float z = zoom;
    block->screen_x = x0 + round_to_int(z * static_cast<float>(block->x));
    block->screen_y = y0 + round_to_int(z * static_cast<float>(block->y));
    // The far edge is rounded and the near one subtracted, so neighbours meet. At zoom 1.3, a box
    // with x 1 and width 1 runs from 1 to 3, where a box at x 2 starts; rounding the width itself
    // would give 1 and leave a gap.
    block->screen_w = x0 + round_to_int(z * static_cast<float>(block->x + block->width)) - block->screen_x;
    block->screen_h = y0 + round_to_int(z * static_cast<float>(block->y + block->height)) - block->screen_y;
    // The comparison relies on the order of the type values: types up to HIDDEN have no children
    // placed.
    if (block->type > Block::HIDDEN && block->type != Block::AUDIO)
        place_children(block, block->screen_x, block->screen_y);
}

void HtmlCore::place_children(Block* block, int x, int y)
{
    for (size_t i = 0; i < block->children.size(); ++i) {
        boost::shared_ptr<Block> child = block->children[i]; // held while it is placed
        place_block(child.get(), x, y);
    }
}

} // namespace qorhtml
