#include "common/engine/draw/child_index.h"
#include "common/engine/draw/z_passes.h"
#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"

#include "common/css/css_color.h"
#include "common/css/css_value.h"
#include "common/geometry/css_box.h"
#include "common/geometry/rounded_box.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace qorhtml {

namespace {

typedef HtmlCore::Block Block;
typedef HtmlCore::FontStyle FontStyle;

constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

int zoomed(float zoom, int64_t value)
{
    return round_to_int(zoom * static_cast<float>(value));
}

int clampInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int pixelsOf(const CSSValue& value)
{
    return value.level != 0 ? value.pixels : 0;
}

// A state outside the five rows paints as the normal state.
int stateIndex(int state)
{
    return state < 0 || state >= CSS::kStateCount ? 0 : state;
}

// Counts the drawing walk's nesting while a Block is painted.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The roman numeral of v (v >= 1) with the seven digit letters, thousands as repeated M.
std::string roman(int64_t v, const char* letters)
{
    std::string out(static_cast<size_t>(std::min<int64_t>(v / 1000, 10)), letters[6]);
    static const char* const kPatterns[10] = {"", "a", "aa", "aaa", "ab", "b", "ba", "baa", "baaa", "ac"};
    const int digits[3] = {static_cast<int>(v / 100 % 10), static_cast<int>(v / 10 % 10),
                           static_cast<int>(v % 10)};
    for (int i = 0; i < 3; ++i) {
        const char one = letters[4 - 2 * i], five = letters[5 - 2 * i], ten = letters[6 - 2 * i];
        for (const char* p = kPatterns[digits[i]]; *p; ++p)
            out += *p == 'a' ? one : *p == 'b' ? five : ten;
    }
    return out.substr(0, 10);
}

// The marker text of the item numbered v in an ol of numbering style t.
std::string olMarker(char t, int64_t v)
{
    char buffer[32];
    if (v <= 0 || (t != 'a' && t != 'A' && t != 'i' && t != 'I')) {
        std::snprintf(buffer, sizeof buffer, " %2d. ", clampInt(v));
    } else if (t == 'a' || t == 'A') {
        if (v < 27)
            std::snprintf(buffer, sizeof buffer, "  %c. ", static_cast<char>(t + v - 1));
        else if (v <= 676)
            std::snprintf(buffer, sizeof buffer, " %c%c. ", static_cast<char>(t + (v - 1) / 26 - 1),
                          static_cast<char>(t + (v - 1) % 26));
        else
            std::snprintf(buffer, sizeof buffer, " ??. ");
    } else {
        std::snprintf(buffer, sizeof buffer, " %5s. ", roman(v, t == 'i' ? "ivxlcdm" : "IVXLCDM").c_str());
    }
    return buffer;
}

// The first number of an ol: its text after the style byte, read as a decimal number.
int64_t olStart(const std::string& text)
{
    if (text.size() < 2)
        return 0;
    errno = 0;
    const long long v = std::strtoll(text.c_str() + 1, nullptr, 10);
    return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

// What draw_block paints: a Block, or a piece of a line, which has its text Block's style (font,
// box, colours, images, parent) and a type, text, place and size of its own.
struct Painted {
    Block* style;
    int type;
    const char* text;
    DeviceRect margin_box;
    int baseline, ink_left;

    static Painted of(Block* b)
    {
        return Painted{b,
                       b->type,
                       b->text.c_str(),
                       DeviceRect{b->screen_x, b->screen_y, b->screen_w, b->screen_h},
                       b->baseline,
                       b->ink_left};
    }
    static Painted of(Block* text, const Block::LinePiece& p)
    {
        return Painted{text,
                       p.type,
                       text->piece_text_of(p),
                       DeviceRect{p.screen_x, p.screen_y, p.screen_w, p.screen_h},
                       p.baseline,
                       p.ink_left};
    }

    DeviceRect border_box(float zoom) const { return borderBoxOf(*style->box, zoom, margin_box); }
    DeviceRect padding_box(float zoom) const { return paddingBoxOf(*style->box, zoom, margin_box); }
    DeviceRect content_box(float zoom) const { return contentBoxOf(*style->box, zoom, margin_box); }
};

// 6, with a border image: the background under it over the border box, then the image
void paintBorderImage(HtmlCore& core, const Painted& b, HtmlCore::BorderImage* border, HtmlCore::BGImage* bg,
                      bool has_background)
{
    const DeviceRect r = b.border_box(core.zoom);
    if (bg)
        bg->set_geometry(r.x, r.y, r.w, r.h, core.zoom);
    if (has_background && b.type != Block::SELECT)
        b.style->paint_background(r.x, r.y, r.w, r.h);
    border->draw(r.x, r.y, r.w, r.h);
}

// 6, otherwise: the border sides from a rounded box, and the background in the padding box clipped
// to the rounded inner area
void paintRoundedBox(HtmlCore& core, const Painted& b, int s, HtmlCore::BGImage* bg, bool has_background)
{
    const float zoom = core.zoom;
    const CSSBox& box = *b.style->box;
    const DeviceRect r = b.border_box(zoom);
    RoundedBox rounded(r.x, r.y, r.w, r.h);
    // radii in percent are taken of this box (device pixels); pixel radii are zoomed
    CSSBox& radii = *b.style->box;
    resolve_percent4(radii.radius_h, SizeRequest{2, r.w});
    resolve_percent4(radii.radius_v, SizeRequest{2, r.h});
    const BorderMetrics metrics(box, zoom);
    rounded.set_border_widths(metrics.widths[0], metrics.widths[1], metrics.widths[2], metrics.widths[3]);
    const int32_t* m = metrics.radii;
    rounded.set_radii(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    uint32_t colors[4];
    for (int side = 0; side < 4; ++side)
        colors[side] = box.border_width(side) != 0 ? box.border_color(side, s) : 0;
    core.push_paint_mask(rounded, colors[0], colors[1], colors[2], colors[3], has_background);
    if (has_background) {
        const DeviceRect p = b.padding_box(zoom);
        if (bg)
            bg->set_geometry(p.x, p.y, p.w, p.h, zoom);
        if (b.type != Block::SELECT)
            b.style->paint_background(p.x, p.y, p.w, p.h);
    }
    core.pop_paint_mask();
}

// 6. box painting in state s
void paintBox(HtmlCore& core, const Painted& b, int s)
{
    const Block& style = *b.style;
    const CSSBox& box = *style.box;
    HtmlCore::BGImage* bg = style.objects().bg_image[s].get();
    const bool has_background = bg || (style.background_color[s] & 0xFF) != 0;
    if (HtmlCore::BorderImage* border = style.objects().border_image[s].get())
        paintBorderImage(core, b, border, bg, has_background);
    else if (box.border_width(0) != 0 || box.border_width(1) != 0 || box.border_width(2) != 0 ||
             box.border_width(3) != 0 || has_background)
        paintRoundedBox(core, b, s, bg, has_background);
}

// Ellipsis: a fragment that overflows the padding edge of its nearest clipping ancestor ends in
// "...", and the fragment itself is clipped before it. True when a clip was pushed.
bool drawEllipsis(HtmlCore& core, const Painted& b, int pen_x, int baseline_y)
{
    const Block* clip = b.style->parent;
    while (clip && clip->overflow <= 0)
        clip = clip->parent;
    if (!clip)
        return false;
    int dx = 0, dy = 0, w = 0, h = 0;
    core.text_extents(b.text, dx, dy, w, h);
    const int64_t tx = int64_t(pen_x) + dx, ty = int64_t(baseline_y) + dy;
    Rect a;
    clip->padding_box(a.x, a.y, a.w, a.h);
    const int64_t right = std::min(int64_t(a.x) + a.w, tx + w);
    if (tx + w <= right)
        return false;
    const int e = core.text_width("...");
    core.draw_text("...", clampInt(right - e), baseline_y);
    const int64_t left = std::max<int64_t>(tx, a.x), top = std::max<int64_t>(ty, a.y);
    const int64_t bottom = std::min(ty + h, int64_t(a.y) + a.h);
    // an ellipsis wider than the room leaves an empty clip, not a negative one
    core.push_clip(clampInt(left), clampInt(top), clampInt(std::max<int64_t>(0, right - left - e)),
                   clampInt(std::max<int64_t>(0, bottom - top)));
    return true;
}

// Decorations of a piece in the current colour: underline, then line-through or else overline.
void drawDecorations(HtmlCore& core, int flags, const DeviceRect& c)
{
    const int right = clampInt(int64_t(c.x) + c.w - 1);
    if (flags & 2) {
        const int y = clampInt(int64_t(c.y) + c.h - 1);
        core.draw_line(c.x, y, right, y);
    }
    if (flags & 0xE) {
        if (flags & 4) {
            const int y = clampInt(int64_t(c.y) + c.h / 2);
            core.draw_line(c.x, y, right, y);
        } else if (flags & 8) {
            core.draw_line(c.x, c.y, right, c.y);
        }
    }
}

// 7, a SPACE or FRAGMENT piece: its text (a space only when the back end asks for one), the
// ellipsis, the decorations
void drawPiece(HtmlCore& core, const Painted& b, const DeviceRect& c, int s)
{
    const float zoom = core.zoom;
    const FontStyle& font = *b.style->font;
    if (b.type == Block::SPACE)
        core.set_color(font.color[s]);
    const bool blank = core.query_flag();
    if (b.type == Block::FRAGMENT || blank) {
        FontStyle scaled = font;
        scaled.size = zoomed(zoom, font.size);
        core.set_font(scaled);
    }
    const int baseline_y = clampInt(int64_t(c.y) + zoomed(zoom, b.baseline));
    const int pen_x = clampInt(int64_t(c.x) + zoomed(zoom, b.ink_left));
    if (b.type == Block::SPACE && blank) {
        core.draw_text(" ", pen_x, baseline_y);
        return;
    }
    bool pushed_clip = false;
    if (b.type == Block::FRAGMENT) {
        if (font.flags & INT_MIN)
            pushed_clip = drawEllipsis(core, b, pen_x, baseline_y);
        core.draw_text(b.text, pen_x, baseline_y);
    }
    if (!blank)
        drawDecorations(core, font.flags, c);
    if (pushed_clip)
        core.pop_clip();
}

// 7, hr: two lines, the upper darker and the lower lighter unless "noshade" asks for the text colour
void drawRule(HtmlCore& core, const Block* b, const DeviceRect& c, int s)
{
    const uint32_t k = b->font->color[s];
    const bool noshade = !b->text.empty();
    const uint32_t upper = noshade ? k : blend_color(k, kOpaqueBlack, 50);
    const uint32_t lower = noshade ? k : blend_color(k, kOpaqueWhite, 50);
    const int end = clampInt(int64_t(c.x) + zoomed(core.zoom, b->extent_width));
    core.set_color(upper);
    core.draw_line(c.x, clampInt(int64_t(c.y) + 1), end, clampInt(int64_t(c.y) + 1));
    core.set_color(lower);
    core.draw_line(c.x, clampInt(int64_t(c.y) + 2), end, clampInt(int64_t(c.y) + 2));
}

// Whether draw_block walks the children of b: controls, scroll areas and content Blocks draw
// what they hold themselves, if anything.
bool drawsChildren(const Block& b)
{
    switch (b.type) {
    case Block::BUTTON:
    case Block::SELECT:
    case Block::INPUT:
    case Block::SPACE:
    case Block::FRAGMENT:
    case Block::HR:
    case Block::IMG:
    case Block::VIDEO:
    case Block::AUDIO:
        return false;
    default:
        return b.type > Block::HIDDEN && !b.objects().scroll_area;
    }
}

} // namespace

bool HtmlCore::places_every_object() const
{
    return true;
}

void HtmlCore::draw(int x, int y)
{
    // placed once per layout, zoom or origin change: the Blocks inside the clip, and every Block
    // whose back-end object has a geometry
    work_->sync_generation(*this);
    work_->place_visible(*this, &root, x, y);
    if (places_every_object())
        work_->place_objects(*this, x, y);
    // With several z levels, each pass visits only the children that lead to a Block of its level
    // (z_passes.h), which the walk finds out in one walk of the tree, not in one per level.
    const bool by_level = z_levels.size() > 1;
    if (by_level && !work_->z_passes)
        work_->z_passes = std::make_shared<ZPasses>(root);
    struct PassGuard {
        bool& active;
        ~PassGuard() { active = false; }
    } guard{work_->z_pass_active};
    for (int z : z_levels) {
        current_z = z;
        if (by_level && work_->z_passes) {
            work_->z_passes->begin(z);
            work_->z_pass_active = true;
        } else {
            work_->z_pass_active = false;
        }
        draw_block(&root);
    }
}

void HtmlCore::draw_block(Block* b)
{
    // 1. text runs are drawn through their pieces; hidden Blocks paint nothing
    if (b->type == Block::TEXT || b->type == Block::HIDDEN)
        return;
    DepthGuard depth(work_->draw_depth);
    if (work_->draw_depth > HtmlCorePrivate::kMaxDrawDepth)
        return;
    // 2. a subtree wholly outside the clip, but for the positioned Blocks in it, which may stand
    // anywhere: the walk goes on through the Block, painting nothing of it, to reach them
    if (b->width != 0 && b->height != 0 &&
        is_clipped(b->screen_x, b->screen_y, zoomed(zoom, b->extent_width), zoomed(zoom, b->extent_height))) {
        work_->draw_through(*this, b);
        return;
    }
    // 3. another z level: only the children may have something to paint
    if (b->z_level != current_z) {
        if (b->type > Block::HIDDEN)
            draw_children(b);
        return;
    }
    // 4. a control paints itself and its content
    if (b->type == Block::BUTTON || b->type == Block::SELECT || b->type == Block::INPUT) {
        if (b->objects().input)
            b->objects().input->draw();
        return;
    }
    // 5. so does a scroll area
    if (b->objects().scroll_area) {
        b->objects().scroll_area->attach_block(b);
        return;
    }
    const int s = stateIndex(state);
    const Painted painted = Painted::of(b);
    paintBox(*this, painted, s);
    // 7. content
    const DeviceRect c = painted.content_box(zoom);
    switch (b->type) {
    case Block::SPACE:
    case Block::FRAGMENT:
        drawPiece(*this, painted, c, s);
        break;
    case Block::HR:
        drawRule(*this, b, c, s);
        break;
    case Block::IMG:
        if (b->objects().image) {
            b->objects().image->attach(c.x, c.y);
            b->objects().image->draw();
        }
        break;
    case Block::VIDEO:
        if (b->objects().video)
            b->objects().video->start();
        break;
    default:
        if (drawsChildren(*b))
            draw_children(b);
        break;
    }
}

void HtmlCore::draw_children(Block* e)
{
    // Children that draw placed are placed as they are met, at the origin it gave them; where an
    // index says which runs of them lie outside the clip, those are passed over unvisited. A text
    // Block is drawn through the pieces of its lines, where it stands among the children.
    // Only the children that are or hold a positioned Block, when e itself is outside the clip.
    const bool positioned_only = work_->positioned_only;
    work_->positioned_only = false;
    const std::optional<HtmlCorePrivate::Origin> origin = work_->children_origin(*e);
    const ChildIndex* index = origin ? work_->index_of(*e, zoom) : nullptr;
    const ChildIndex::Clipped clipped = [this](int x, int y, int w, int h) { return is_clipped(x, y, w, h); };
    int n = 0;
    auto visit = [&](size_t i) {
        if (i >= e->children.size())
            return;
        boost::shared_ptr<Block> child = e->children[i]; // held while it is drawn
        // below a Block outside the clip, a static child holding positioned ones is passed through
        const bool drawn = !positioned_only || child->position != 0;
        const bool through = !drawn && work_->positioned_reach(*this, *child);
        if (origin && (drawn || through))
            work_->ensure_placed(*this, child.get(), origin->x, origin->y);
        if (child->type == Block::LI && child->z_level == current_z) {
            // a list item passed over still counts
            if (drawn)
                work_->draw_marker(*this, *e, *child, n);
            if (e->type == Block::OL)
                ++n;
        }
        if (drawn)
            draw_block(child.get());
        else if (through) {
            // one level down, as draw_block of the child would be
            DepthGuard depth(work_->draw_depth);
            if (work_->draw_depth <= HtmlCorePrivate::kMaxDrawDepth)
                work_->draw_through(*this, child.get());
        }
    };
    auto visitPiece = [&](size_t i, size_t j) {
        if (i >= e->children.size() || (positioned_only && e->children[i]->position == 0))
            return;
        boost::shared_ptr<Block> text = e->children[i]; // held while its piece is drawn
        if (j >= text->pieces.size())
            return;
        if (origin)
            placePiece(zoom, text->pieces[j], origin->x, origin->y);
        work_->draw_piece(*this, text.get(), j);
    };
    // A pass over one of several z levels visits the children that lead to its Blocks (the others
    // would paint nothing): those alone, or, when they are many, the ones the index leaves.
    const std::shared_ptr<ZPasses> passes = work_->z_pass_active ? work_->z_passes : nullptr;
    const ZPasses::Child* first = nullptr;
    const ZPasses::Child* last = nullptr;
    bool by_level = passes && passes->children(*e, first, last);
    for (const ZPasses::Child* c = first; by_level && c != last; ++c) {
        if (c->index >= e->children.size() || e->children[c->index].get() != c->block) {
            // the children changed since the passes were made: every child is visited, and the
            // next draw makes the passes again
            work_->z_passes.reset();
            by_level = false;
        }
    }
    const auto leads = [&](uint32_t i) {
        if (!by_level)
            return true;
        const ZPasses::Child* found = std::lower_bound(
            first, last, i, [](const ZPasses::Child& c, uint32_t index) { return c.index < index; });
        return found != last && found->index == i;
    };
    if (by_level && (!index || size_t(last - first) * 4 < e->children.size())) {
        for (int pass = 0; pass < 2; ++pass)
            for (const ZPasses::Child* c = first; c != last; ++c) {
                const size_t i = c->index;
                if (i >= e->children.size() || (e->children[i]->position == 0) != (pass == 0))
                    continue;
                if (e->children[i]->type != Block::TEXT)
                    visit(i);
                for (size_t j = 0; i < e->children.size() && j < e->children[i]->pieces.size(); ++j)
                    visitPiece(i, j);
            }
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (index) {
            for (const ChildIndex::Item& item : index->visible(pass, origin->x, origin->y, clipped)) {
                if (!leads(item.child))
                    continue;
                if (item.piece < 0)
                    visit(item.child);
                else
                    visitPiece(item.child, static_cast<size_t>(item.piece));
            }
            continue;
        }
        for (size_t i = 0; i < e->children.size(); ++i) {
            const Block& child = *e->children[i];
            if ((child.position == 0) != (pass == 0))
                continue;
            if (child.type != Block::TEXT)
                visit(i);
            for (size_t j = 0; i < e->children.size() && j < e->children[i]->pieces.size(); ++j)
                visitPiece(i, j);
        }
    }
}

void HtmlCorePrivate::draw_through(HtmlCore& core, Block* b)
{
    // the caller counts b's level of the walk's depth
    if (!drawsChildren(*b) || !reach_shows(core, *b))
        return;
    positioned_only = true;
    core.draw_children(b);
    positioned_only = false; // in case a back end's draw_children did not take it
}

void HtmlCorePrivate::draw_piece(HtmlCore& core, Block* text, size_t j)
{
    // draw_block's steps for a Block of the piece's type, one level below its parent
    DepthGuard depth(draw_depth);
    if (draw_depth > kMaxDrawDepth)
        return;
    const Block::LinePiece& piece = text->pieces[j];
    const float zoom = core.zoom;
    // 2. wholly outside the clip
    if (piece.width != 0 && piece.height != 0 &&
        core.is_clipped(piece.screen_x, piece.screen_y, zoomed(zoom, piece.extent_width),
                        zoomed(zoom, piece.height)))
        return;
    // 3. a piece has no children: on another z level it paints nothing
    if (text->z_level != core.current_z)
        return;
    const int s = stateIndex(core.state);
    const Painted painted = Painted::of(text, piece);
    paintBox(core, painted, s);
    drawPiece(core, painted, painted.content_box(zoom), s);
}

void HtmlCorePrivate::draw_marker(HtmlCore& core, const Block& list, const Block& item, int n)
{
    const float zoom = core.zoom;
    FontStyle list_font = *list.font;
    list_font.size = zoomed(zoom, list_font.size);
    core.set_font(list_font);
    const FontStyle& item_font = *item.font;
    CSSValue line_height = item_font.line_height;
    if (line_height.unit == 1) {
        line_height.pixels = zoomed(zoom, pixelsOf(line_height));
    } else if (line_height.unit == 2) {
        line_height.resolve_percent(SizeRequest{2, zoomed(zoom, item_font.size)});
    }
    const LineMetrics m = core.measure_text("", line_height);
    const CSSBox& ibox = *item.box;
    const int64_t edge =
        int64_t(pixelsOf(ibox.margins[0])) + ibox.border_width(0) + pixelsOf(ibox.paddings[0]);
    const int baseline_y =
        clampInt(int64_t(item.screen_y) + zoomed(zoom, edge) + (m.ascent == INT_MIN ? 0 : m.ascent));
    std::string measured, drawn;
    if (list.type == Block::OL) {
        const char t = list.text.empty() ? '1' : list.text[0];
        measured = drawn = olMarker(t, olStart(list.text) + n);
    } else {
        measured = "\xE2\x80\xA2 ";
        drawn = "\xE2\x80\xA2";
    }
    core.draw_text(drawn.c_str(), clampInt(int64_t(item.screen_x) - core.text_width(measured.c_str())),
                   baseline_y);
}

} // namespace qorhtml
