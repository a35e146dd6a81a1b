/*
 * Keeps a Block's owned parts consistent while it is copied, reset, emptied and destroyed, and
 * lets it share an equal box or font with a relative. Seldom used data and layout measurements sit
 * behind two pointers filled on the first edit; until then the const accessors answer from shared
 * empty objects. Teardown has a fixed order: children, then back-end objects, then the name entry,
 * which is looked up through the attributes.
 */
#include "common/engine/block.h"

#include "common/engine/style/font_style.h"
#include "common/geometry/css_box.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qorhtml {

namespace {

const SizeRequest kNoRequest = {2, -1000};

// A CSSValue counts as its pixels when it has a pixel value at all.
int64_t pixelsOf(const CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

} // namespace

// The copy holds the same box and font objects, so a change made inside either shows in both
// Blocks. Its name attribute is copied but not registered with the engine; forget_name compares
// the Block pointer and so leaves the original's entry alone.
HtmlBackend::Block::Block(const Block& other)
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
        // This also copies the raw pointers; left set, they would make both destructors hand the
        // same input, video, audio or scroll area to the back end.
        rare_.reset(new Rare(*other.rare_));
        Objects& objects = rare_->objects;
        objects.input = nullptr;
        objects.video = nullptr;
        objects.audio = nullptr;
        objects.scroll_area = nullptr;
    }
}

const HtmlBackend::Block::Offsets HtmlBackend::Block::kNoOffsets;
const HtmlBackend::Block::Objects HtmlBackend::Block::kNoObjects;
const HtmlBackend::Block::Spacing HtmlBackend::Block::kNoSpacing;

HtmlBackend::Block::Rare& HtmlBackend::Block::rare()
{
    if (!rare_)
        rare_.reset(new Rare());
    return *rare_;
}

HtmlBackend::Block::Offsets& HtmlBackend::Block::edit_offsets()
{
    return rare().offsets;
}

HtmlBackend::Block::Objects& HtmlBackend::Block::edit_objects()
{
    return rare().objects;
}

HtmlBackend::Block::Spacing& HtmlBackend::Block::edit_table_spacing()
{
    return rare().spacing;
}

const HtmlBackend::Block::Measures HtmlBackend::Block::kNoMeasures;

HtmlBackend::Block::Measures& HtmlBackend::Block::edit_measures()
{
    // reset drops this object, so a reference obtained here must not be kept across a reset.
    if (!measures_)
        measures_.reset(new Measures());
    return *measures_;
}

HtmlBackend::Block::~Block()
{
    children.clear();
    release_backend_objects();
    forget_name();
}

// Leaves children, text, font, attributes, z_level, width_value, height_value and the offsets as
// they are. The constructor calls it too, which is how a new Block gets its box.
void HtmlBackend::Block::reset()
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

// forget_name has to run before the attributes are cleared, since it reads the name attribute to
// find the entry. The font is set here because reset, which supplies the new box, does not touch
// it.
void HtmlBackend::Block::clear()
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

void HtmlBackend::Block::share_styles()
{
    if (!parent)
        return;
    Block* grandparent = parent->parent;
    const auto& siblings = parent->children;
    // This Block is taken to be the last child already, so the one before it sits at size - 2;
    // with three children that is index 1.
    const Block* previous = siblings.size() >= 2 ? siblings[siblings.size() - 2].get() : nullptr;

    // Contents are compared, then the pointer is replaced. The grandparent is tried first, and box
    // and font are decided separately.
    if (grandparent && grandparent->box && *grandparent->box == *box)
        box = grandparent->box;
    else if (previous && previous->box && *previous->box == *box)
        box = previous->box;

    if (grandparent && grandparent->font && *grandparent->font == *font)
        font = grandparent->font;
    else if (previous && previous->font && *previous->font == *font)
        font = previous->font;
}

void HtmlBackend::Block::resolve_box(const SizeRequest& w, const SizeRequest& h)
{
    box->resolve(w, h);
    width_value.resolve_percent(w);
    height_value.resolve_percent(h);
}

void HtmlBackend::Block::trim_trailing_space()
{
    // Walking backwards keeps the indexes still to visit valid after an erase. With the texts "a
    // ", then a SPACE, then "  ", the last is emptied and erased, the SPACE is passed over, and "a
    // " becomes "a", which ends the walk.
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

void HtmlBackend::Block::draw_background(int px, int py, int pw, int ph)
{
    if (type == SELECT)
        return;
    paint_background(px, py, pw, ph);
}

void paint_background_of(HtmlBackend::Block* block, int x, int y, int w, int h)
{
    block->paint_background(x, y, w, h);
}

void HtmlBackend::Block::content_size(int& cw, int& ch) const
{
    int cx, cy;
    content_box(cx, cy, cw, ch);
}

int HtmlBackend::Block::edge_width(int side) const
{
    if (side < 0 || side > 3)
        return 0;
    // Summed in 64 bits, as three large values could overflow an int, then clamped. Padding 5,
    // border 1 and margin 10 give 16; a padding or margin with level 0 adds nothing.
    int64_t sum = pixelsOf(box->paddings[side]) + box->border_width(side) + pixelsOf(box->margins[side]);
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

} // namespace qorhtml
