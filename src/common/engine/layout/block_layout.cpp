#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"
#include "common/engine/layout/layout_arith.h"
#include "common/geometry/css_box.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace qorhtml {

// Block layout: sizes every Block of the tree in CSS pixels and positions it inside its parent, then
// places the tree in device pixels at the engine's zoom. Inline content goes to layout_inline and
// tables to layout_table; both call layout again for the Blocks inside them.

namespace {

typedef HtmlCore::Block Block;

bool isPercent(const CSSValue& value)
{
    return value.unit == 2;
}

bool isSet(const CSSValue& value)
{
    return value.unit != 0;
}

bool carriesMark(const SizeRequest& request)
{
    return sameRequest(request, kHeightIndependent);
}

// The baseline of a box standing in a line, from its vertical-align code: bottom gives the height,
// middle half of it, top none.
int baselineForAlign(int vertical_align, int height, int otherwise)
{
    switch (vertical_align) {
    case 3:
        return height;
    case 2:
        return height / 2;
    case 1:
        return -1;
    default:
        return otherwise;
    }
}

void internalError(const char* operation, int type)
{
    const char* name = type == Block::TEXT ? "TEXT" : type == Block::SPACE ? "SPACE" : "FRAGMENT";
    std::fprintf(stderr, "%s(): internal error root.type==Block::%s\n", operation, name);
}

// Content-box requests of step 7 for one axis: `request` is the offered size, `explicit_size` the
// CSS size (mode 0 when unset); `edges` are margin + border + padding and `inner` border + padding.
void contentRequest(SizeRequest& request, SizeRequest& explicit_size, const CSSValue& css_size,
                    bool border_box, int edges, int inner)
{
    if (isSet(css_size)) {
        explicit_size = SizeRequest{css_size.level, css_size.pixels};
        request = explicit_size;
    }
    if (border_box) {
        if (explicit_size.mode == 0) {
            request.px = subSat(request.px, edges);
        } else {
            request.px = subSat(request.px, inner);
            explicit_size.px = subSat(explicit_size.px, inner);
        }
        request.mode = std::min(request.mode, 2);
        explicit_size.mode = std::min(explicit_size.mode, 2);
    } else if (explicit_size.mode == 0) {
        request.px = subSat(request.px, edges);
        request.mode = std::min(request.mode, 2);
    }
    // A border-box size smaller than its own borders and paddings keeps its outer size: the
    // explicit size may go below 0 here and the edges bring it back; only the request handed on to
    // the content is clamped at 0 (normaliseRequest).
}

int borderAndPadding(const Block& block, int side)
{
    return addSat(block.box->border_width(side), lengthOf(block.box->paddings[side]));
}

void sizeLeaf(Block* b, int w, int h)
{
    b->content_width = b->width = w;
    b->content_height = b->height = h;
}

bool isCellLike(int type)
{
    return type == Block::TR || type == Block::TH || type == Block::TD;
}

// Steps 1-5: the requests a leaf is offered, the cache, and the marks known before layout. True when
// the Block was laid out with these requests already and stands as it is.
bool cachedLayoutHolds(Block* b, SizeRequest& W, SizeRequest& H, int pass)
{
    const int type = b->type;
    // 1. leaves without a size request of their own
    if (type == Block::SPACE || type == Block::FRAGMENT || type == Block::BR)
        W = H = SizeRequest{2, 0};
    // 2. the caller positions the Block afterwards
    b->x = 0;
    b->y = 0;
    // 3. cache: same requests and pass, and no overflow handling
    if (b->last_pass == pass && sameRequest(b->last_width_request, W) &&
        (carriesMark(b->last_height_request) || sameRequest(b->last_height_request, H)) && b->overflow == 0)
        return true;
    // 4. remember the requests; a stored height-independence mark stays
    b->last_width_request = W;
    if (!carriesMark(b->last_height_request))
        b->last_height_request = H;
    b->last_pass = pass;
    // 5. early marks
    if (type <= Block::HIDDEN && !isPercent(b->height_value) && b->vertical_align <= 1)
        b->last_height_request = kHeightIndependent;
    if (isCellLike(type) && !isPercent(b->width_value) && b->content_valign <= 1)
        b->last_width_request = kHeightIndependent;
    return false;
}

// The CSS width and height of the content box; mode 0 when not given.
struct ContentRequests {
    SizeRequest cw = {0, 0};
    SizeRequest ch = {0, 0};
};

// 7. content-box requests; W and H become the requests for the content
ContentRequests contentRequests(Block* b, SizeRequest& W, SizeRequest& H, bool cell_like)
{
    ContentRequests r;
    if (cell_like) {
        W.px = subSat(W.px, horizontalEdges(*b));
        W.mode = std::min(W.mode, 2);
        H.px = subSat(H.px, verticalEdges(*b));
        H.mode = std::min(H.mode, 2);
    } else {
        const bool border_box = b->box_sizing == 2;
        contentRequest(W, r.cw, b->width_value, border_box, horizontalEdges(*b),
                       addSat(borderAndPadding(*b, 3), borderAndPadding(*b, 1)));
        contentRequest(H, r.ch, b->height_value, border_box, verticalEdges(*b),
                       addSat(borderAndPadding(*b, 0), borderAndPadding(*b, 2)));
    }
    return r;
}

// 8, br: the height of an empty line in its font, or what a form feed gives
void sizeBreak(HtmlCore& core, Block* b)
{
    core.set_font(*b->font);
    CSSValue& line_height = b->font->line_height;
    line_height.resolve_percent(SizeRequest{2, b->font->size});
    LineMetrics m = core.measure_text(std::string(), line_height);
    int ascent = m.ascent == INT_MIN ? 0 : m.ascent;
    int descent = m.descent == INT_MIN ? 0 : m.descent;
    b->content_width = 0;
    b->content_height = nonNegative(addSat(ascent, descent));
    b->baseline = ascent;
    auto formfeed = b->attributes.find("formfeed");
    if (formfeed != b->attributes.end() && formfeed->second == "1") {
        b->content_height = nonNegative(core.form_feed());
        b->baseline = 0;
    }
    b->width = b->content_width;
    b->height = b->content_height;
}

// 8, img: the natural size, scaled to a given width or height keeping the aspect ratio
void sizeImage(Block* b, const SizeRequest& cw, const SizeRequest& ch)
{
    int64_t iw = b->objects().image ? b->objects().image->width() : 0;
    int64_t ih = b->objects().image ? b->objects().image->height() : 0;
    int64_t w = 0, h = 0;
    if (iw > 0 && ih > 0) {
        // an explicit size below 0 (border-box) stays for the outer size; the other side
        // follows the content box it leaves, which is empty
        if (cw.mode != 0 && ch.mode != 0) {
            w = cw.px;
            h = ch.px;
        } else if (cw.mode != 0) {
            w = cw.px;
            h = ih * nonNegative(cw.px) / iw;
        } else if (ch.mode != 0) {
            w = iw * nonNegative(ch.px) / ih;
            h = ch.px;
        } else {
            w = iw;
            h = ih;
        }
    }
    sizeLeaf(b, clampToInt(w), clampToInt(h));
    b->baseline = baselineForAlign(b->vertical_align, nonNegative(b->height), -1);
}

// 8, input and select: the control's preferred size unless the CSS gives one
void sizeControl(HtmlCore& core, Block* b, const SizeRequest& cw, const SizeRequest& ch)
{
    int w, h, base;
    if (b->objects().input) {
        core.set_font(*b->font);
        int preferred_height = b->objects().input->preferred_height();
        w = cw.mode == 2 ? cw.px : b->objects().input->preferred_width();
        h = ch.mode == 2 ? ch.px : preferred_height;
        base = addSat(b->objects().input->baseline(), subSat(nonNegative(h), preferred_height) / 2);
    } else {
        w = cw.mode == 2 ? cw.px : 0;
        h = ch.mode == 2 ? ch.px : 0;
        base = ch.mode == 2 ? nonNegative(h) / 2 : 0;
    }
    b->baseline = baselineForAlign(b->vertical_align, nonNegative(h), base);
    // a border-box control smaller than its borders and paddings keeps its outer size (step 14)
    sizeLeaf(b, w, h);
}

enum class Sized {
    kLeaf,      // sized by its type
    kContainer, // its content is laid out next (steps 9-12)
    kNotAlone,  // a text run or a piece of one: an internal error, sized 0
};

// 8. size by type
Sized sizeByType(HtmlCore& core, Block* b, const SizeRequest& W, const SizeRequest& H,
                 const ContentRequests& content)
{
    const SizeRequest& cw = content.cw;
    const SizeRequest& ch = content.ch;
    switch (b->type) {
    case Block::TEXT:
    case Block::SPACE:
    case Block::FRAGMENT:
        internalError("layout", b->type);
        b->width = b->height = b->baseline = b->content_width = b->content_height = 0;
        b->extent_width = b->extent_height = 0;
        return Sized::kNotAlone;
    case Block::BR:
        sizeBreak(core, b);
        return Sized::kLeaf;
    case Block::HR: {
        int w = cw.mode != 0 ? lengthOf(b->width_value) : requestPixels(W);
        sizeLeaf(b, nonNegative(w), 4);
        b->baseline = 0;
        return Sized::kLeaf;
    }
    case Block::IMG:
        sizeImage(b, cw, ch);
        return Sized::kLeaf;
    case Block::INPUT:
    case Block::SELECT:
        sizeControl(core, b, cw, ch);
        return Sized::kLeaf;
    case Block::VIDEO:
        sizeLeaf(b, nonNegative(lengthOf(b->width_value)), nonNegative(lengthOf(b->height_value)));
        b->baseline = baselineForAlign(b->vertical_align, b->height, -1);
        if (b->vertical_align <= 1 && !isPercent(b->height_value))
            b->last_height_request = kHeightIndependent;
        return Sized::kLeaf;
    case Block::AUDIO:
    case Block::HIDDEN:
        sizeLeaf(b, 0, 0);
        b->baseline = 0;
        return Sized::kLeaf;
    case Block::SOURCE:
        return Sized::kLeaf; // keeps what reset or an earlier layout left
    case Block::TABLE: {
        SizeRequest wc = W;
        SizeRequest hc = H;
        core.layout_table(b, wc, hc);
        if (!isPercent(b->height_value) && b->vertical_align <= 1)
            b->last_height_request = kHeightIndependent;
        return Sized::kLeaf;
    }
    default:
        return Sized::kContainer;
    }
}

// 9.3 the inline content with the requests that depend on which CSS sizes an inline-block has
void layoutContent(HtmlCore& core, Block* b, const SizeRequest& W, const SizeRequest& H, int indent, int pass)
{
    SizeRequest iw, ih;
    if (b->display == 3 && !(isSet(b->width_value) && isSet(b->height_value))) {
        if (isSet(b->width_value)) {
            iw = W;
            ih = SizeRequest{0, 0};
        } else {
            iw = SizeRequest{std::min(W.mode, 1), W.px};
            ih = isSet(b->height_value) ? H : SizeRequest{0, 0};
        }
    } else {
        iw = SizeRequest{std::min(W.mode, 2), subSat(W.px, indent)};
        ih = H;
    }
    core.layout_inline(b, iw, ih, pass);
}

// 9.4 box size
void sizeBox(Block* b, const SizeRequest& W, const SizeRequest& H, const ContentRequests& content, int pass)
{
    if (isCellLike(b->type)) {
        b->width = requestPixels(W);
        if (pass != 1)
            b->height = requestPixels(H);
    } else {
        if (content.cw.mode == 2)
            b->width = content.cw.px;
        else if (content.cw.mode == 0 && b->display == 2 && W.mode == 2)
            b->width = W.px; // a block fills the width it is offered
        if (pass == 1 && isPercent(b->height_value) && b->objects().scroll_area)
            b->height = 0;
        else if (content.ch.mode == 2)
            b->height = content.ch.px;
    }
    if (b->type == Block::P && b->content_height > b->height)
        b->height = b->content_height;
    // The size may be below 0 for a border-box smaller than its borders and paddings: it keeps that
    // outer size once the edges are added (step 14), while its content box is empty.
}

// 10. vertical alignment of the content, which was h0 high, in the content box
void alignContent(Block* b, int h0)
{
    const int inner_height = nonNegative(b->height);
    if ((b->content_valign != 2 && b->content_valign != 3) || b->content_height >= inner_height)
        return;
    int d = subSat(inner_height, h0);
    if (b->content_valign == 2)
        d /= 2;
    for (auto& child : b->children) {
        if (child->type != Block::TEXT)
            child->y = addSat(child->y, d);
        for (Block::LinePiece& piece : child->pieces)
            piece.y = addSat(piece.y, d);
    }
    b->baseline = addSat(b->baseline, d);
}

// 11. relative offsets against the content-box requests
void offsetRelativeChildren(Block* b, const SizeRequest& W, const SizeRequest& H)
{
    for (auto& child : b->children) {
        Block* c = child.get();
        if (c->position != 1)
            continue;
        Block::Offsets& o = c->edit_offsets();
        o.left.resolve_percent(W);
        o.right.resolve_percent(W);
        o.top.resolve_percent(H);
        o.bottom.resolve_percent(H);
        int64_t dx = int64_t(isSet(o.left) ? lengthOf(o.left) : 0) - (isSet(o.right) ? lengthOf(o.right) : 0);
        int64_t dy = int64_t(isSet(o.top) ? lengthOf(o.top) : 0) - (isSet(o.bottom) ? lengthOf(o.bottom) : 0);
        c->x = addSat(c->x, dx);
        c->y = addSat(c->y, dy);
        // the pieces of a relatively positioned text (an image's alt text) move with it
        for (Block::LinePiece& piece : c->pieces) {
            piece.x = addSat(piece.x, dx);
            piece.y = addSat(piece.y, dy);
        }
    }
}

// 12. a container is height-independent when all its boxes are
void markHeightIndependence(Block* b)
{
    if (isPercent(b->height_value) || b->vertical_align > 1)
        return;
    for (auto& child : b->children) {
        if (child->type != Block::TEXT &&
            (!carriesMark(child->last_height_request) || child->vertical_align != 1))
            return;
        // a piece carries the mark when its text aligns to the baseline or the top, and counts only
        // when it aligns to the top
        if (!child->pieces.empty() && child->vertical_align != 1)
            return;
    }
    b->last_height_request = kHeightIndependent;
}

// 9-12. a container's content: list indent, scroll bars, inline layout, box size, alignment, offsets
void layoutContainer(HtmlCore& core, Block* b, const SizeRequest& W, const SizeRequest& H,
                     const ContentRequests& content, int pass)
{
    // 9.1 list indent
    int indent = 0;
    if (b->type == Block::UL || b->type == Block::OL) {
        core.set_font(*b->font);
        indent = core.text_width("m99. ");
    }
    // 9.2 scroll bars a scroll area always shows
    if (b->objects().scroll_area)
        b->objects().scroll_area->scrollbars = b->objects().scroll_area->mode == 1 ? 3 : 0;
    // 9.3 inline content
    layoutContent(core, b, W, H, indent, pass);
    const int h0 = b->height;
    sizeBox(b, W, H, content, pass);
    // 9.5 scroll bars an automatic area needs
    if (b->objects().scroll_area &&
        (b->objects().scroll_area->mode == 2 || b->objects().scroll_area->mode == 3)) {
        if (b->content_width > nonNegative(b->width))
            b->objects().scroll_area->scrollbars |= 2;
        if (b->content_height > nonNegative(b->height))
            b->objects().scroll_area->scrollbars |= 1;
    }
    // 9.6 list items move right by the indent
    if (indent != 0)
        for (auto& child : b->children)
            if (child->type == Block::LI)
                child->x = addSat(child->x, indent);
    alignContent(b, h0);
    offsetRelativeChildren(b, W, H);
    markHeightIndependence(b);
}

// 13. absolute and fixed children against this Block or the viewport
void placeAbsoluteChildren(const HtmlCore& core, Block* b)
{
    for (auto& child : b->children) {
        Block* c = child.get();
        if (c->position != 2 && c->position != 3)
            continue;
        SizeRequest bw = {2, nonNegative(c->position == 2 ? b->width : core.width)};
        SizeRequest bh = {2, nonNegative(c->position == 2 ? b->height : core.height)};
        Block::Offsets& o = c->edit_offsets();
        o.left.resolve_percent(bw);
        o.right.resolve_percent(bw);
        o.top.resolve_percent(bh);
        o.bottom.resolve_percent(bh);
        if (isSet(o.left))
            c->x = lengthOf(o.left);
        else if (isSet(o.right))
            c->x = clampToInt(int64_t(bw.px) - c->width - lengthOf(o.right));
        if (isSet(o.top))
            c->y = lengthOf(o.top);
        else if (isSet(o.bottom))
            c->y = clampToInt(int64_t(bh.px) - c->height - lengthOf(o.bottom));
    }
}

// 14. margins, borders and paddings
void addEdges(Block* b, bool move_children)
{
    const int horizontal = horizontalEdges(*b);
    const int vertical = verticalEdges(*b);
    const int left_edge = b->edge_width(3);
    const int top_edge = b->edge_width(0);
    b->content_width = nonNegative(addSat(b->content_width, horizontal));
    b->width = nonNegative(addSat(b->width, horizontal));
    b->content_height = nonNegative(addSat(b->content_height, vertical));
    b->height = nonNegative(addSat(b->height, vertical));
    b->baseline = addSat(b->baseline, top_edge);
    // Only children this layout has just positioned move with the edges: the children of a leaf
    // (the options of a select) keep their old position, and shifting them on every layout would
    // let a relayout drift from a fresh one.
    if (move_children)
        for (auto& child : b->children) {
            if (child->type != Block::TEXT) {
                child->x = addSat(child->x, left_edge);
                child->y = addSat(child->y, top_edge);
            }
            for (Block::LinePiece& piece : child->pieces) {
                piece.x = addSat(piece.x, left_edge);
                piece.y = addSat(piece.y, top_edge);
            }
        }
}

// 15. the baseline of a box standing in a line
void setLineBaseline(Block* b)
{
    if (b->display == 3)
        b->baseline = baselineForAlign(b->vertical_align, b->height, b->baseline);
    else if (b->display == 2 && b->type == Block::DIV && !b->break_after)
        b->baseline = b->height;
}

// 16. what the parent counts
void setExtents(Block* b)
{
    if (b->overflow != 0) {
        b->extent_width = b->width;
        b->extent_height = b->height;
    } else {
        b->extent_width = std::max(b->content_width, b->width);
        b->extent_height = std::max(b->content_height, b->height);
    }
}

} // namespace

void HtmlCore::layout_viewport(SizeRequest& w, SizeRequest& h, int& dw, int& dh)
{
    width = requestPixels(w);
    height = requestPixels(h);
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
    if (w == width && h == height)
        return;
    doc_width = doc_height = 0;
    SizeRequest wr = {2, w};
    SizeRequest hr = {2, h};
    layout_viewport(wr, hr, doc_width, doc_height);
}

void HtmlCore::layout(Block* b, SizeRequest& W, SizeRequest& H, int pass)
{
    work_->note_layout(); // draw places the tree again
    // negative requests are taken as exactly 0 before anything resolves against them
    normaliseRequest(W);
    normaliseRequest(H);
    if (cachedLayoutHolds(b, W, H, pass))
        return;
    // 6. percentages of the box and of the CSS sizes against the requests as they came
    b->resolve_box(W, H);
    const bool cell_like = isCellLike(b->type);
    const ContentRequests content = contentRequests(b, W, H, cell_like);
    normaliseRequest(W);
    normaliseRequest(H);
    const Sized sized = sizeByType(*this, b, W, H, content);
    if (sized == Sized::kNotAlone)
        return; // nothing more is done for a Block that cannot be laid out on its own
    if (sized == Sized::kContainer)
        layoutContainer(*this, b, W, H, content, pass);
    placeAbsoluteChildren(*this, b);
    addEdges(b, sized == Sized::kContainer || b->type == Block::TABLE);
    setLineBaseline(b);
    setExtents(b);
}

} // namespace qorhtml
