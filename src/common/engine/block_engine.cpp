// The Block members that reach into the engine owning the Block (its name table, its back end's
// operations, its zoom and the drawing walk's passes), and the device boxes of a placed margin box.
#include "common/engine/block.h"
#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"

#include "common/base/log.h"
#include "common/base/saturate.h"
#include "common/geometry/css_box.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qorhtml {

namespace {

// A CSSValue counts as its pixels when it has a pixel value at all.
int64_t pixelsOf(const CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

int scaledSum(float zoom, int64_t value)
{
    return round_to_int(zoom * static_cast<float>(value));
}

// Box arithmetic on device pixels is done in 64 bits and brought back into the int range: a huge
// margin or border at a large zoom gives the outermost rectangle there is, never a wrapped one.
int saturated(int64_t value)
{
    return saturate_int32(value);
}

int wrapFlagsOf(const HtmlCore::InheritedStyle& style)
{
    int flags = 0;
    if (style.white_space == 1)
        flags = 2;
    else if (style.white_space == 3 || style.white_space == 4)
        flags = 1;
    if (style.word_break == 1)
        flags += 4;
    else if (style.word_break == 2)
        flags += 8;
    return flags;
}

// A back end left Inputs, Videos, Audios or ScrollAreas in the tree when its destructor ended.
void backendObjectsLeft()
{
    dbgLog("src/common/engine/block_engine", __LINE__, kLogError,
           "back-end objects left in the tree at engine destruction: the back end's destructor must call "
           "release_backend_objects()\n");
#ifndef NDEBUG
    std::fprintf(stderr, "qorhtml: back-end objects left in the tree at engine destruction: the back end's "
                         "destructor must call release_backend_objects()\n");
    std::abort();
#endif
}

} // namespace

HtmlCore::Block::Block(HtmlCore* core, Block* parent, int type, const std::string& text,
                       const InheritedStyle& style, const Attributes& attributes)
    : type(type), core(core), parent(parent), text(text), attributes(attributes)
{
    text_align = style.align;
    vertical_align = style.valign;
    z_level = style.z_level;
    direction = style.direction;
    wrap_flags = wrapFlagsOf(style);
    font = boost::make_shared<FontStyle>(style.font);
    reset();
    auto name = this->attributes.find("name");
    if (core && name != this->attributes.end())
        core->named_blocks[name->second] = this;
}

void HtmlCore::Block::release_backend_objects()
{
    // Each pointer is taken off the Block before the back end sees it, so nothing is returned twice.
    if (!rare_)
        return;
    Objects& objects = rare_->objects;
    if (!objects.video && !objects.audio && !objects.input && !objects.scroll_area)
        return; // also keeps the root's construction off the engine's members, not yet made
    Video* v = objects.video;
    Audio* a = objects.audio;
    Input* in = objects.input;
    ScrollArea* area = objects.scroll_area;
    objects.video = nullptr;
    objects.audio = nullptr;
    objects.input = nullptr;
    objects.scroll_area = nullptr;
    if (!core || core->work_->backend_gone) {
        // The back end's part of the object is already destroyed, so its delete operations cannot be
        // called; the objects may belong to someone else (a toolkit widget to its parent group), so the
        // engine never deletes them itself. The back end broke the ownership rule.
        backendObjectsLeft();
        return;
    }
    if (v)
        core->delete_video(v);
    if (a)
        core->delete_audio(a);
    if (in)
        core->delete_input(in);
    if (area)
        core->delete_scroll_area(area);
}

void HtmlCore::Block::forget_name()
{
    auto name = attributes.find("name");
    if (!core || name == attributes.end())
        return;
    auto entry = core->named_blocks.find(name->second);
    if (entry != core->named_blocks.end() && entry->second == this)
        core->named_blocks.erase(entry);
}

void HtmlCore::Block::paint_background(int px, int py, int pw, int ph)
{
    int s = core->state;
    if (s < 0 || s >= CSS::kStateCount)
        s = 0; // a state outside the five rows paints as normal
    BGImage* image_s = objects().bg_image[s].get();
    bool fill = !image_s || image_s->needs_fill();
    if (fill && (background_color[s] & 0xFF) != 0) {
        core->set_color(background_color[s]);
        core->fill_rect(px, py, pw, ph);
    }
    if (image_s)
        image_s->draw(px, py, pw, ph);
}

DeviceRect borderBoxOf(const CSSBox& box, float z, const DeviceRect& margin_box)
{
    const int64_t mt = scaledSum(z, pixelsOf(box.margins[0]));
    const int64_t mr = scaledSum(z, pixelsOf(box.margins[1]));
    const int64_t mb = scaledSum(z, pixelsOf(box.margins[2]));
    const int64_t ml = scaledSum(z, pixelsOf(box.margins[3]));
    return DeviceRect{saturated(margin_box.x + ml), saturated(margin_box.y + mt),
                      saturated(margin_box.w - ml - mr), saturated(margin_box.h - mt - mb)};
}

DeviceRect paddingBoxOf(const CSSBox& box, float z, const DeviceRect& margin_box)
{
    const DeviceRect r = borderBoxOf(box, z, margin_box);
    const int64_t bt = scaledSum(z, box.border_width(0));
    const int64_t br = scaledSum(z, box.border_width(1));
    const int64_t bb = scaledSum(z, box.border_width(2));
    const int64_t bl = scaledSum(z, box.border_width(3));
    // a border-box size below its borders keeps its outer size; what lies inside is empty
    return DeviceRect{saturated(r.x + bl), saturated(r.y + bt),
                      saturated(std::max<int64_t>(r.w - bl - br, 0)),
                      saturated(std::max<int64_t>(r.h - bt - bb, 0))};
}

DeviceRect contentBoxOf(const CSSBox& box, float z, const DeviceRect& margin_box)
{
    int64_t side[4];
    for (int i = 0; i < 4; ++i)
        side[i] = pixelsOf(box.paddings[i]) + box.border_width(i) + pixelsOf(box.margins[i]);
    // each side's sum is rounded once; a border-box size below its borders and paddings keeps its
    // outer size, and the content is empty
    return DeviceRect{
        saturated(margin_box.x + int64_t(scaledSum(z, side[3]))),
        saturated(margin_box.y + int64_t(scaledSum(z, side[0]))),
        saturated(std::max<int64_t>(margin_box.w - int64_t(scaledSum(z, side[3] + side[1])), 0)),
        saturated(std::max<int64_t>(margin_box.h - int64_t(scaledSum(z, side[0] + side[2])), 0))};
}

void HtmlCore::Block::border_box(int& bx, int& by, int& bw, int& bh) const
{
    const DeviceRect r = borderBoxOf(*box, core->zoom, DeviceRect{screen_x, screen_y, screen_w, screen_h});
    bx = r.x;
    by = r.y;
    bw = r.w;
    bh = r.h;
}

void HtmlCore::Block::padding_box(int& px, int& py, int& pw, int& ph) const
{
    const DeviceRect r = paddingBoxOf(*box, core->zoom, DeviceRect{screen_x, screen_y, screen_w, screen_h});
    px = r.x;
    py = r.y;
    pw = r.w;
    ph = r.h;
}

void HtmlCore::Block::content_box(int& cx, int& cy, int& cw, int& ch) const
{
    const DeviceRect r = contentBoxOf(*box, core->zoom, DeviceRect{screen_x, screen_y, screen_w, screen_h});
    cx = r.x;
    cy = r.y;
    cw = r.w;
    ch = r.h;
}

void HtmlCore::Block::add_z(Block* block, int delta)
{
    // the drawing walk's passes by level are made again
    if (block->core)
        block->core->work_->z_passes.reset();
    // a page's command gives the delta: the level saturates instead of overflowing
    block->z_level = qorhtml::saturate_int32(int64_t(block->z_level) + delta);
    for (auto& child : block->children)
        add_z(child.get(), delta);
}

void HtmlCore::Block::set_z(Block* block, int value)
{
    if (block->core)
        block->core->work_->z_passes.reset();
    block->z_level = value;
    for (auto& child : block->children)
        set_z(child.get(), value);
}

} // namespace qorhtml
