#include "prt/html_scroll_area.h"

#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/engine/html_core.h"
#include "common/geometry/css_box.h"
#include "common/geometry/rounded_box.h"
#include "common/geometry/scroll_area_shape.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qorprt {

namespace {

int pixelsOf(const qorhtml::CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

int clampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

HtmlScrollArea::HtmlScrollArea(qorhtml::HtmlCore& owner, int mode) : owner(&owner)
{
    this->mode = mode;
}

void HtmlScrollArea::set_geometry(int nx, int ny, int nw, int nh, float)
{
    x = nx;
    y = ny;
    w = nw;
    h = nh;
}

void HtmlScrollArea::attach_block(qorhtml::HtmlBackend::Block* block)
{
    qorhtml::HtmlCore& core = *owner;
    const float z = core.zoom;
    const qorhtml::CSSBox& box = *block->box;
    auto zoomed = [z](int64_t v) { return qorhtml::round_to_int(z * float(v)); };

    // 1. the children at the area's origin less the block's margins: nothing scrolls on paper
    core.place_children(block, clampInt(int64_t(x) - zoomed(pixelsOf(box.margins[3]))),
                        clampInt(int64_t(y) - zoomed(pixelsOf(box.margins[0]))));
    // 2. the inner box: moved by the style's border widths, made smaller by the drawn ones
    const int ix = clampInt(int64_t(x) + zoomed(pixelsOf(box.border_widths[3])));
    const int iy = clampInt(int64_t(y) + zoomed(pixelsOf(box.border_widths[0])));
    const int iw = clampInt(int64_t(w) - zoomed(box.border_width(1)) - zoomed(box.border_width(3)));
    const int ih = clampInt(int64_t(h) - zoomed(box.border_width(0)) - zoomed(box.border_width(2)));

    const int s = core.state < 0 || core.state >= qorhtml::CSS::kStateCount ? 0 : core.state;
    qorhtml::HtmlBackend::BGImage* background = block->objects().bg_image[s].get();
    if (qorhtml::HtmlBackend::BorderImage* border = block->objects().border_image[s].get()) {
        // 3. over the border image
        if (background)
            background->set_geometry(x, y, w, h, z);
        block->draw_background(x, y, w, h);
        border->draw(x, y, w, h);
        core.push_clip(ix, iy, iw, ih);
        core.draw_children(block);
        core.pop_clip();
        return;
    }
    const bool bordered = box.border_width(0) != 0 || box.border_width(1) != 0 || box.border_width(2) != 0 ||
                          box.border_width(3) != 0;
    if (bordered || background || (block->background_color[s] & 0xFF) != 0) {
        // 4. inside the rounded border, whose outline the paint mask draws; percentages of the
        // radii are taken of the area's box, on a copy (the box may be shared by other blocks)
        const qorhtml::RoundedBox rounded = qorhtml::scroll_area_shape(box, x, y, w, h, z, 0);
        uint32_t colors[4];
        for (int side = 0; side < 4; ++side)
            colors[side] = box.border_width(side) != 0 ? box.border_color(side, s) : 0;
        if (background)
            background->set_geometry(ix, iy, iw, ih, z);
        core.push_paint_mask(rounded, colors[0], colors[1], colors[2], colors[3], true);
        block->draw_background(ix, iy, iw, ih);
        core.draw_children(block);
        core.pop_paint_mask();
        return;
    }
    // 5. plainly clipped
    core.push_clip(ix, iy, iw, ih);
    block->draw_background(ix, iy, iw, ih);
    core.draw_children(block);
    core.pop_clip();
}

} // namespace qorprt
