#include "common/engine/html_core.h"
#include "common/engine/layout/layout_arith.h"
#include "common/style/css_box.h"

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

// A device length: zoom times a CSS length, rounded half away from zero.
int zoomed(float zoom, int64_t css)
{
    return round_to_int(zoom * static_cast<float>(css));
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
    // negative requests are taken as exactly 0 before anything resolves against them
    normaliseRequest(W);
    normaliseRequest(H);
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
        return;
    // 4. remember the requests; a stored height-independence mark stays
    b->last_width_request = W;
    if (!carriesMark(b->last_height_request))
        b->last_height_request = H;
    b->last_pass = pass;
    // 5. early marks
    if (type <= Block::HIDDEN && !isPercent(b->height_value) && b->vertical_align <= 1)
        b->last_height_request = kHeightIndependent;
    const bool cell_like = type == Block::TR || type == Block::TH || type == Block::TD;
    if (cell_like && !isPercent(b->width_value) && b->content_valign <= 1)
        b->last_width_request = kHeightIndependent;
    // 6. percentages of the box and of the CSS sizes against the requests as they came
    b->resolve_box(W, H);
    // 7. content-box requests
    SizeRequest cw = {0, 0};
    SizeRequest ch = {0, 0};
    if (cell_like) {
        W.px = subSat(W.px, horizontalEdges(*b));
        W.mode = std::min(W.mode, 2);
        H.px = subSat(H.px, verticalEdges(*b));
        H.mode = std::min(H.mode, 2);
    } else {
        const bool border_box = b->box_sizing == 2;
        contentRequest(W, cw, b->width_value, border_box, horizontalEdges(*b),
                       addSat(borderAndPadding(*b, 3), borderAndPadding(*b, 1)));
        contentRequest(H, ch, b->height_value, border_box, verticalEdges(*b),
                       addSat(borderAndPadding(*b, 0), borderAndPadding(*b, 2)));
    }
    normaliseRequest(W);
    normaliseRequest(H);

    // 8. size by type
    bool container = false;
    switch (type) {
    case Block::TEXT:
    case Block::SPACE:
    case Block::FRAGMENT:
        internalError("layout", type);
        b->width = b->height = b->baseline = b->content_width = b->content_height = 0;
        b->extent_width = b->extent_height = 0;
        return; // nothing more is done for a Block that cannot be laid out on its own
    case Block::BR: {
        set_font(*b->font);
        CSSValue& line_height = b->font->line_height;
        line_height.resolve_percent(SizeRequest{2, b->font->size});
        LineMetrics m = measure_text(std::string(), line_height);
        int ascent = m.ascent == INT_MIN ? 0 : m.ascent;
        int descent = m.descent == INT_MIN ? 0 : m.descent;
        b->content_width = 0;
        b->content_height = nonNegative(addSat(ascent, descent));
        b->baseline = ascent;
        auto formfeed = b->attributes.find("formfeed");
        if (formfeed != b->attributes.end() && formfeed->second == "1") {
            b->content_height = nonNegative(form_feed());
            b->baseline = 0;
        }
        b->width = b->content_width;
        b->height = b->content_height;
        break;
    }
    case Block::HR: {
        int w = cw.mode != 0 ? lengthOf(b->width_value) : requestPixels(W);
        sizeLeaf(b, nonNegative(w), 4);
        b->baseline = 0;
        break;
    }
    case Block::IMG: {
        int64_t iw = b->image ? b->image->width() : 0;
        int64_t ih = b->image ? b->image->height() : 0;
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
        break;
    }
    case Block::INPUT:
    case Block::SELECT: {
        int w, h, base;
        if (b->input) {
            set_font(*b->font);
            int preferred_height = b->input->preferred_height();
            w = cw.mode == 2 ? cw.px : b->input->preferred_width();
            h = ch.mode == 2 ? ch.px : preferred_height;
            base = addSat(b->input->baseline(), subSat(nonNegative(h), preferred_height) / 2);
        } else {
            w = cw.mode == 2 ? cw.px : 0;
            h = ch.mode == 2 ? ch.px : 0;
            base = ch.mode == 2 ? nonNegative(h) / 2 : 0;
        }
        b->baseline = baselineForAlign(b->vertical_align, nonNegative(h), base);
        // a border-box control smaller than its borders and paddings keeps its outer size (step 14)
        sizeLeaf(b, w, h);
        break;
    }
    case Block::VIDEO:
        sizeLeaf(b, nonNegative(lengthOf(b->width_value)), nonNegative(lengthOf(b->height_value)));
        b->baseline = baselineForAlign(b->vertical_align, b->height, -1);
        if (b->vertical_align <= 1 && !isPercent(b->height_value))
            b->last_height_request = kHeightIndependent;
        break;
    case Block::AUDIO:
    case Block::HIDDEN:
        sizeLeaf(b, 0, 0);
        b->baseline = 0;
        break;
    case Block::SOURCE:
        break; // keeps what reset or an earlier layout left
    case Block::TABLE: {
        SizeRequest wc = W;
        SizeRequest hc = H;
        layout_table(b, wc, hc);
        if (!isPercent(b->height_value) && b->vertical_align <= 1)
            b->last_height_request = kHeightIndependent;
        break;
    }
    default:
        container = true;
        break;
    }

    if (container) {
        // 9.1 list indent
        int indent = 0;
        if (type == Block::UL || type == Block::OL) {
            set_font(*b->font);
            indent = text_width("m99. ");
        }
        // 9.2 scroll bars a scroll area always shows
        if (b->scroll_area)
            b->scroll_area->scrollbars = b->scroll_area->mode == 1 ? 3 : 0;
        // 9.3 inline content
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
        layout_inline(b, iw, ih, pass);
        const int h0 = b->height;
        // 9.4 box size
        if (cell_like) {
            b->width = requestPixels(W);
            if (pass != 1)
                b->height = requestPixels(H);
        } else {
            if (cw.mode == 2)
                b->width = cw.px;
            else if (cw.mode == 0 && b->display == 2 && W.mode == 2)
                b->width = W.px; // a block fills the width it is offered
            if (pass == 1 && isPercent(b->height_value) && b->scroll_area)
                b->height = 0;
            else if (ch.mode == 2)
                b->height = ch.px;
        }
        if (type == Block::P && b->content_height > b->height)
            b->height = b->content_height;
        // The size may be below 0 for a border-box smaller than its borders and paddings: it keeps
        // that outer size once the edges are added (step 14), while its content box is empty.
        const int inner_width = nonNegative(b->width);
        const int inner_height = nonNegative(b->height);
        // 9.5 scroll bars an automatic area needs
        if (b->scroll_area && (b->scroll_area->mode == 2 || b->scroll_area->mode == 3)) {
            if (b->content_width > inner_width)
                b->scroll_area->scrollbars |= 2;
            if (b->content_height > inner_height)
                b->scroll_area->scrollbars |= 1;
        }
        // 9.6 list items move right by the indent
        if (indent != 0)
            for (auto& child : b->children)
                if (child->type == Block::LI)
                    child->x = addSat(child->x, indent);
        // 10. vertical alignment of the content
        if ((b->content_valign == 2 || b->content_valign == 3) && b->content_height < inner_height) {
            int d = subSat(inner_height, h0);
            if (b->content_valign == 2)
                d /= 2;
            for (auto& child : b->children)
                if (child->type != Block::TEXT)
                    child->y = addSat(child->y, d);
            b->baseline = addSat(b->baseline, d);
        }
        // 11. relative offsets against the content-box requests
        for (auto& child : b->children) {
            Block* c = child.get();
            if (c->position != 1)
                continue;
            c->left.resolve_percent(W);
            c->right.resolve_percent(W);
            c->top.resolve_percent(H);
            c->bottom.resolve_percent(H);
            int64_t dx =
                int64_t(isSet(c->left) ? lengthOf(c->left) : 0) - (isSet(c->right) ? lengthOf(c->right) : 0);
            int64_t dy =
                int64_t(isSet(c->top) ? lengthOf(c->top) : 0) - (isSet(c->bottom) ? lengthOf(c->bottom) : 0);
            c->x = addSat(c->x, dx);
            c->y = addSat(c->y, dy);
        }
        // 12. a container is height-independent when all its boxes are
        if (!isPercent(b->height_value) && b->vertical_align <= 1) {
            bool all = true;
            for (auto& child : b->children)
                if (child->type != Block::TEXT &&
                    (!carriesMark(child->last_height_request) || child->vertical_align != 1)) {
                    all = false;
                    break;
                }
            if (all)
                b->last_height_request = kHeightIndependent;
        }
    }

    // 13. absolute and fixed children against this Block or the viewport
    for (auto& child : b->children) {
        Block* c = child.get();
        if (c->position != 2 && c->position != 3)
            continue;
        SizeRequest bw = {2, nonNegative(c->position == 2 ? b->width : width)};
        SizeRequest bh = {2, nonNegative(c->position == 2 ? b->height : height)};
        c->left.resolve_percent(bw);
        c->right.resolve_percent(bw);
        c->top.resolve_percent(bh);
        c->bottom.resolve_percent(bh);
        if (isSet(c->left))
            c->x = lengthOf(c->left);
        else if (isSet(c->right))
            c->x = clampToInt(int64_t(bw.px) - c->width - lengthOf(c->right));
        if (isSet(c->top))
            c->y = lengthOf(c->top);
        else if (isSet(c->bottom))
            c->y = clampToInt(int64_t(bh.px) - c->height - lengthOf(c->bottom));
    }

    // 14. margins, borders and paddings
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
    if (container || type == Block::TABLE)
        for (auto& child : b->children)
            if (child->type != Block::TEXT) {
                child->x = addSat(child->x, left_edge);
                child->y = addSat(child->y, top_edge);
            }

    // 15. the baseline of a box standing in a line
    if (b->display == 3)
        b->baseline = baselineForAlign(b->vertical_align, b->height, b->baseline);
    else if (b->display == 2 && type == Block::DIV && !b->break_after)
        b->baseline = b->height;

    // 16. what the parent counts
    if (b->overflow != 0) {
        b->extent_width = b->width;
        b->extent_height = b->height;
    } else {
        b->extent_width = std::max(b->content_width, b->width);
        b->extent_height = std::max(b->content_height, b->height);
    }
}

void HtmlCore::place_block(Block* b, int x0, int y0)
{
    // 1. text runs are drawn through their fragments; hidden elements have no place
    if (b->type == Block::TEXT || b->type == Block::HIDDEN)
        return;
    // 2. fixed Blocks stand at the painting surface's origin
    if (b->position == 3)
        get_origin(x0, y0);
    // 3. the far edges are rounded, not the sizes, so that adjacent boxes meet without gaps
    const float z = zoom;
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
        if (b->input) {
            b->border_box(bx, by, bw, bh);
            b->input->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        place_children(b, b->screen_x, b->screen_y);
        return;
    case Block::SPACE:
    case Block::FRAGMENT:
        return;
    case Block::INPUT:
    case Block::SELECT:
        if (b->input) {
            b->border_box(bx, by, bw, bh);
            b->input->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        return;
    case Block::IMG:
        if (b->image) {
            if (isSet(b->width_value) || isSet(b->height_value)) {
                b->content_box(bx, by, bw, bh);
                b->image->set_size(bx, by, nonNegative(bw), nonNegative(bh), z);
            } else {
                // natural size times the zoom, at the content box's corner
                b->image->set_size(addSat(b->screen_x, zoomed(z, b->edge_width(3))),
                                   addSat(b->screen_y, zoomed(z, b->edge_width(0))), -1, -1, z);
            }
        }
        return;
    case Block::VIDEO:
        if (b->video) {
            b->content_box(bx, by, bw, bh);
            b->video->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        }
        return;
    default:
        break;
    }
    if (b->type <= Block::HIDDEN || b->type == Block::AUDIO)
        return;
    if (b->scroll_area) {
        b->border_box(bx, by, bw, bh);
        b->scroll_area->set_geometry(bx, by, nonNegative(bw), nonNegative(bh), z);
        place_children(b, subSat(b->screen_x, round_to_int(z * b->scroll_area->scroll_x)),
                       subSat(b->screen_y, round_to_int(z * b->scroll_area->scroll_y)));
    } else {
        place_children(b, b->screen_x, b->screen_y);
    }
}

void HtmlCore::place_children(Block* b, int x, int y)
{
    for (size_t i = 0; i < b->children.size(); ++i) {
        boost::shared_ptr<Block> child = b->children[i]; // held while it is placed
        place_block(child.get(), x, y);
    }
}

} // namespace qorhtml
