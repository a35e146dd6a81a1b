#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"

#include "common/base/log.h"
#include "common/base/matrix_def.h"
#include "common/base/saturate.h"
#include "common/engine/draw/z_passes.h"
#include "common/engine/table_grid.h"
#include "common/geometry/css_box.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qorhtml {

namespace {

const HtmlCore::SizeRequest kNoRequest = {2, -1000};

// The most positions a matrix of a table's cells is built with (layout works on TableGrid).
constexpr uint64_t kMaxGridPositions = uint64_t(1) << 20;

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
    dbgLog("src/common/engine/block", __LINE__, kLogError,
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

HtmlCore::Block::Block(const Block& other)
    : type(other.type), position(other.position), box_sizing(other.box_sizing),
      fixed_layout(other.fixed_layout), break_before(other.break_before), break_after(other.break_after),
      wrap_flags(other.wrap_flags), text_align(other.text_align), vertical_align(other.vertical_align),
      content_valign(other.content_valign), direction(other.direction), display(other.display),
      overflow(other.overflow), core(other.core), parent(other.parent), text(other.text),
      background_color(other.background_color), font(other.font), box(other.box),
      width_value(other.width_value), height_value(other.height_value), x(other.x), y(other.y),
      width(other.width), height(other.height), screen_x(other.screen_x), screen_y(other.screen_y),
      screen_w(other.screen_w), screen_h(other.screen_h), content_width(other.content_width),
      content_height(other.content_height), ink_left(other.ink_left),
      last_width_request(other.last_width_request), last_height_request(other.last_height_request),
      last_pass(other.last_pass), extent_width(other.extent_width), extent_height(other.extent_height),
      baseline(other.baseline), z_level(other.z_level), attributes(other.attributes), colspan(other.colspan),
      rowspan(other.rowspan)
{
    // The back-end objects and the children stay with the original, which alone returns them.
    if (other.measures_)
        measures_.reset(new Measures(*other.measures_));
    if (other.rare_) {
        rare_.reset(new Rare(*other.rare_));
        Objects& objects = rare_->objects;
        objects.input = nullptr;
        objects.video = nullptr;
        objects.audio = nullptr;
        objects.scroll_area = nullptr;
    }
}

const HtmlCore::Block::Offsets HtmlCore::Block::kNoOffsets;
const HtmlCore::Block::Objects HtmlCore::Block::kNoObjects;
const HtmlCore::Block::Spacing HtmlCore::Block::kNoSpacing;

HtmlCore::Block::Rare& HtmlCore::Block::rare()
{
    if (!rare_)
        rare_.reset(new Rare());
    return *rare_;
}

HtmlCore::Block::Offsets& HtmlCore::Block::edit_offsets()
{
    return rare().offsets;
}

HtmlCore::Block::Objects& HtmlCore::Block::edit_objects()
{
    return rare().objects;
}

HtmlCore::Block::Spacing& HtmlCore::Block::edit_table_spacing()
{
    return rare().spacing;
}

const HtmlCore::Block::Measures HtmlCore::Block::kNoMeasures;

HtmlCore::Block::Measures& HtmlCore::Block::edit_measures()
{
    if (!measures_)
        measures_.reset(new Measures());
    return *measures_;
}

HtmlCore::Block::~Block()
{
    children.clear();
    release_backend_objects();
    forget_name();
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

void HtmlCore::Block::reset()
{
    pieces.clear();
    position = 0;
    background_color.clear();
    fixed_layout = 0;
    x = y = width = height = 0;
    screen_x = screen_y = screen_w = screen_h = 0;
    content_width = content_height = 0;
    ink_left = 0;
    extent_width = extent_height = 0;
    baseline = -1;
    content_valign = 0;
    break_before = break_after = 0;
    colspan = rowspan = 1;
    if (rare_) {
        rare_->objects.image.reset();
        rare_->objects.bg_image.clear();
        rare_->objects.border_image.clear();
        rare_->spacing = Spacing();
    }
    // objects still held here are returned rather than dropped
    release_backend_objects();
    display = 0;
    overflow = 0;
    last_width_request = kNoRequest;
    last_height_request = kNoRequest;
    last_pass = 0;
    measures_.reset();
    placed_ = Placement();
    box = boost::make_shared<CSSBox>();
    box_sizing = 0;
}

void HtmlCore::Block::clear()
{
    children.clear();
    release_backend_objects();
    forget_name();
    attributes.clear();
    type = ROOT;
    text_align = vertical_align = wrap_flags = z_level = direction = 0;
    font = boost::make_shared<FontStyle>("times", 12, 0, 255);
    reset();
}

void HtmlCore::Block::share_styles()
{
    if (!parent)
        return;
    Block* grandparent = parent->parent;
    const auto& siblings = parent->children;
    const Block* previous = siblings.size() >= 2 ? siblings[siblings.size() - 2].get() : nullptr;

    if (grandparent && grandparent->box && *grandparent->box == *box)
        box = grandparent->box;
    else if (previous && previous->box && *previous->box == *box)
        box = previous->box;

    if (grandparent && grandparent->font && *grandparent->font == *font)
        font = grandparent->font;
    else if (previous && previous->font && *previous->font == *font)
        font = previous->font;
}

void HtmlCore::Block::resolve_box(const SizeRequest& w, const SizeRequest& h)
{
    box->resolve(w, h);
    width_value.resolve_percent(w);
    height_value.resolve_percent(h);
}

void HtmlCore::Block::trim_trailing_space()
{
    for (size_t i = children.size(); i-- > 0;) {
        Block* child = children[i].get();
        if (child->type == SPACE || child->type == FRAGMENT)
            continue;
        if (child->type != TEXT)
            return;
        if (!child->text.empty() && child->text.back() != ' ')
            return;
        while (!child->text.empty() && child->text.back() == ' ')
            child->text.pop_back();
        if (!child->text.empty())
            return;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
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

void HtmlCore::Block::draw_background(int px, int py, int pw, int ph)
{
    if (type == SELECT)
        return;
    paint_background(px, py, pw, ph);
}

void paint_background_of(HtmlCore::Block* block, int x, int y, int w, int h)
{
    block->paint_background(x, y, w, h);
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

void HtmlCore::Block::content_size(int& cw, int& ch) const
{
    int cx, cy;
    content_box(cx, cy, cw, ch);
}

int HtmlCore::Block::edge_width(int side) const
{
    if (side < 0 || side > 3)
        return 0;
    int64_t sum = pixelsOf(box->paddings[side]) + box->border_width(side) + pixelsOf(box->margins[side]);
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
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

void HtmlCore::Block::build_table_grid(matrix<Block*>& grid, const Block& table)
{
    grid.clear();
    const TableGrid cells = buildTableGrid(table);
    // the matrix holds every position, covered or not: past the limit it stays empty
    if (uint64_t(cells.columns) * cells.rows > kMaxGridPositions)
        return;
    grid.resize(cells.columns, cells.rows, nullptr);
    for (const TableGrid::Cell& cell : cells.cells)
        grid.at(cell.column, cell.row) = cell.block;
}

} // namespace qorhtml
