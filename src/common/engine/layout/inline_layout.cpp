#include "common/engine/html_core.h"
#include "common/engine/layout/layout_arith.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qorhtml {

// Inline content of a Block: its text and the boxes that flow with it, broken into lines.
//
// Until line breaking is in place, layout_inline lays out every child that is not text at the
// offered width and stacks the children at the left edge, one under the other, each text run as one
// unbroken line of its own. The block layout calls it once per container and relies only on what it writes:
// the children's x and y, and the Block's width, height, baseline, content_width and content_height.

namespace {

typedef HtmlCore::Block Block;

LineMetrics emptyMetrics()
{
    LineMetrics empty;
    empty.ascent = INT_MIN;
    empty.descent = INT_MIN;
    return empty;
}

} // namespace

void HtmlCore::layout_inline(Block* b, SizeRequest& w, SizeRequest& h, int pass)
{
    normaliseRequest(w);
    normaliseRequest(h);
    // fragments of an earlier layout go first
    for (size_t i = b->children.size(); i-- > 0;)
        if (b->children[i]->type == Block::SPACE || b->children[i]->type == Block::FRAGMENT)
            b->children.erase(b->children.begin() + static_cast<std::ptrdiff_t>(i));
    int64_t y = 0;
    int widest = 0;
    for (size_t i = 0; i < b->children.size(); ++i) {
        Block* child = b->children[i].get();
        if (child->type == Block::TEXT) {
            set_font(*child->font);
            child->font->line_height.resolve_percent(SizeRequest{2, child->font->size});
            LineMetrics m = measure_text(child->text, child->font->line_height);
            widest = std::max(widest, addSat(addSat(m.left, m.width), m.right));
            y += int64_t(m.ascent == INT_MIN ? 0 : m.ascent) + (m.descent == INT_MIN ? 0 : m.descent);
            continue;
        }
        SizeRequest wc = w;
        SizeRequest hc = h;
        layout(child, wc, hc, pass);
        if (child->type == Block::HIDDEN || child->position == 2 || child->position == 3)
            continue;
        child->x = 0;
        child->y = clampToInt(y);
        y += child->height;
        widest = std::max(widest, child->width);
    }
    b->width = widest;
    b->height = clampToInt(y);
    b->baseline = b->height;
    int64_t content_width = widest;
    int64_t content_height = b->height;
    for (auto& child : b->children) {
        if (child->type == Block::TEXT || child->type == Block::HIDDEN)
            continue;
        content_width = std::max<int64_t>(content_width, int64_t(child->x) + child->extent_width);
        content_height = std::max<int64_t>(content_height, int64_t(child->y) + child->extent_height);
    }
    b->content_width = clampToInt(content_width);
    b->content_height = clampToInt(content_height);
}

LineMetrics HtmlCore::emit_line(std::vector<boost::shared_ptr<Block>>&, int, std::u32string&,
                                std::vector<Block*>&, int, bool)
{
    return emptyMetrics();
}

LineMetrics HtmlCore::measure_run(std::u32string&, std::vector<Block*>&)
{
    return emptyMetrics();
}

LineMetrics HtmlCore::measure_text(const std::string& text, const CSSValue& line_height)
{
    LineMetrics m;
    if (!text.empty()) {
        const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
        const int advance = text_width(text.data(), length);
        int dx = 0, dy = 0, iw = 0, ih = 0;
        text_extents(text.data(), length, dx, dy, iw, ih);
        m.left = std::max(0, -dx);
        m.right = std::max(0, subSat(addSat(dx, iw), advance));
        m.width = advance;
    }
    const int H = font_height();
    const int D = font_descent();
    const int A = subSat(H, D);
    if (line_height.unit == 0 || H == 0) {
        m.ascent = A;
        m.descent = D;
        m.font_ascent = A;
        return m;
    }
    const int L = line_height.level != 0 || line_height.unit != 2 ? line_height.pixels : 0;
    const double ratio = static_cast<double>(L) / H;
    if (ratio < 1.0) {
        // a line lower than the font: the ink top of capitals and ascenders sets the ascent
        int tx = 0, ty = 0, tw = 0, th = 0;
        text_extents("Tl", tx, ty, tw, th);
        m.ascent = -ty;
        m.font_ascent = -ty;
        m.descent = addSat(L, ty);
    } else {
        m.descent = clampToInt(static_cast<int64_t>(std::llround(D * ratio)));
        m.ascent = subSat(L, m.descent);
        m.font_ascent = A;
    }
    return m;
}

} // namespace qorhtml
