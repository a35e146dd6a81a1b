/*
 * Works out how narrow and how wide a box can be before table columns get their widths. get_width
 * settles the request, answers from the Block's cache when the same request was stored for that
 * index, and otherwise picks a measure by type. Tables and containers call it again for their
 * children and add their own edges, so the recursion ends at Blocks measured without their
 * children, such as text. Sums run in 64 bits and are clamped to int on the way out. Measuring
 * text or an input selects that Block's font on the core and does not restore the earlier one.
 */
#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "common/engine/html_core.h"
#include "common/engine/layout/layout_arith.h"
#include "common/engine/layout/table_width.h"
#include "common/engine/table_grid.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qorhtml {

// Intrinsic widths for table layout: the narrowest width of a Block's margin box (index 0, every
// line broken wherever it may be) and its unwrapped width (index 1, no line broken that need not
// be), cached per index in the Block.

namespace {

typedef HtmlCore::Block Block;

bool isPixels(const CSSValue& value)
{
    return value.unit == 1;
}

// Such a character starts the next piece, while one from endsPieceAfter closes its own: "a/b"
// gives "a" and "/b", "a-b" gives "a-" and "b". 0xE001 is in both sets, so it forms a piece by
// itself.
bool endsPieceBefore(char32_t c)
{
    return c == U' ' || c == U'/' || c == 0x200B || c == 0xE001;
}

bool endsPieceAfter(char32_t c)
{
    return c == U'-' || c == 0x00AD || c == 0xE001;
}

// The drawn extent of a run of code points in the Block's font (selected by the caller).
int64_t extentOf(HtmlCore& core, const Block& block, const std::u32string& run)
{
    LineMetrics m = core.measure_text(ucs4ToUtf8(run), block.font->line_height);
    return int64_t(m.left) + m.width + m.right;
}

// Index 1 (or no wrapping at all): the whole text in visual order; index 0: its widest unbreakable
// piece, each in visual order.
int textWidth(HtmlCore& core, Block& block, int index)
{
    core.set_font(*block.font);
    block.font->line_height.resolve_percent(SizeRequest{2, block.font->size});
    const std::u32string text = utf8ToUcs4(block.text);
    std::u32string kept;
    kept.reserve(text.size());
    const bool keep_spaces = (block.wrap_flags & 1) != 0;
    // With collapsing, "  a  b " becomes "a b". The loop after this one drops trailing spaces even
    // when spaces are kept.
    for (size_t i = 0; i < text.size(); ++i) {
        // a leading space, and a space after a space, collapse unless spaces are kept
        if (!keep_spaces && text[i] == U' ' && (i == 0 || text[i - 1] == U' '))
            continue;
        kept.push_back(text[i]);
    }
    while (!kept.empty() && kept.back() == U' ')
        kept.pop_back();
    BidiLine line(kept, block.direction == 2);
    if (index == 1 || block.wrap_flags == 2)
        return clampToInt(extentOf(core, block, line.visual()));
    const std::u32string& shaped = line.text;
    const bool every_character = (block.wrap_flags & 12) != 0;
    int64_t widest = 0;
    std::u32string piece;
    std::vector<int> map;
    size_t i = 0;
    while (i < shaped.size()) {
        if (shaped[i] == U' ') {
            ++i;
            continue;
        }
        // Starting one past i means a piece holds at least one code point, so the outer loop
        // advances even when shaped[i] is itself a break character such as '/'.
        size_t end = i + 1;
        if (!every_character) {
            while (end < shaped.size() && !endsPieceBefore(shaped[end]) && !endsPieceAfter(shaped[end - 1]))
                ++end;
        }
        line.visual_range(piece, map, static_cast<int>(i), static_cast<int>(end - i));
        widest = std::max(widest, extentOf(core, block, piece));
        i = end;
    }
    return clampToInt(widest);
}

int tableIntrinsicWidth(HtmlCore& core, Block& table, int index, const SizeRequest& request)
{
    const TableGrid grid = buildTableGrid(table);
    const unsigned n = grid.columns;
    std::vector<int> col(n, 0);
    std::vector<int> pct(n, 0);
    for (const TableGrid::Cell& cell : grid.cells) {
        Block* b = cell.block;
        // Spanning cells wait for the second pass, which compares them with the finished widths of
        // the columns they cover.
        if (b->colspan > 1)
            continue;
        SizeRequest rc = request;
        int v;
        if (isPixels(b->width_value)) {
            // A declared pixel width is a floor, not a limit: with 100 declared and edges of 10,
            // content needing 60 gives 110 at index 1, and content needing 130 gives 130. Index 0
            // looks at the content alone.
            v = core.get_width(b, 0, rc);
            if (index == 1)
                v = std::max(v, addSat(lengthOf(b->width_value), horizontalEdges(*b)));
        } else {
            v = core.get_width(b, index, rc);
            if (b->width_value.unit == 2)
                pct[cell.column] = b->width_value.number;
        }
        col[cell.column] = std::max(col[cell.column], v);
    }
    const int64_t sx = table.table_spacing().x;
    for (const TableGrid::Cell& cell : grid.cells) {
        Block* b = cell.block;
        if (b->colspan <= 1)
            continue;
        SizeRequest rc = request;
        const int64_t k = b->colspan;
        int64_t excess = int64_t(core.get_width(b, 0, rc)) + sx;
        for (unsigned j = 0; j < cell.columns; ++j)
            excess += sx - col[cell.column + j];
        if (excess <= 0)
            continue;
        for (unsigned j = 0; j < cell.columns; ++j) {
            // Dividing by the columns still to be served loses nothing to rounding: an excess of
            // 10 over a colspan of 3 is shared as 3, 3 and 4.
            const int64_t share = excess / (k - j);
            col[cell.column + j] = addSat(col[cell.column + j], share);
            excess -= share;
        }
    }
    int64_t w = 0;
    for (int v : col)
        w += v;
    // Spacing also stands outside the first and last column, so 3 columns have 4 gaps.
    const int64_t spacing = (int64_t(n) + 1) * sx;
    if (index == 1)
        w = std::max<int64_t>(w, table_width(col, pct, clampToInt(requestPixels(request) - spacing)));
    return clampToInt(w + spacing + horizontalEdges(table));
}

// Index 0 takes the widest child, as if each had its own line; index 1 adds children up until one
// has break_after. Children of 30, 40 (break after) and 50 give 50 and 70, before the edges.
int containerWidth(HtmlCore& core, Block& block, int index, const SizeRequest& request)
{
    int64_t widest = 0;
    int64_t line = 0;
    for (size_t i = 0; i < block.children.size(); ++i) {
        Block* child = block.children[i].get();
        // get_width reports an internal error for these two types, so they must not reach it.
        if (child->type == Block::SPACE || child->type == Block::FRAGMENT)
            continue;
        // Each child gets a fresh copy because get_width writes to its request: a text child turns
        // it into {2, 0}, which the next sibling must not inherit.
        SizeRequest rc = request;
        const int64_t w = core.get_width(child, index, rc);
        if (index == 0) {
            widest = std::max(widest, w);
        } else {
            line += w;
            widest = std::max(widest, line);
            if (child->break_after)
                line = 0;
        }
    }
    return addSat(widest, horizontalEdges(block));
}

} // namespace

int HtmlCore::get_width(Block* b, int index, SizeRequest& request)
{
    if (index < 0 || index > 1)
        return 0;
    const int type = b->type;
    // 1. text, spaces and line breaks do not depend on the request
    if (type == Block::TEXT || type == Block::SPACE || type == Block::BR)
        request = SizeRequest{2, 0};
    // This has to come before the lookup, since the cache is keyed by the normalised request.
    normaliseRequest(request);
    // 2. cache per index
    if (sameRequest(b->measures().width_request[index], request))
        return b->measures().intrinsic_width[index];
    // The request is stored before its width is known, so every path below must reach the store at
    // the end; an early return would pair the new request with the old width.
    b->edit_measures().width_request[index] = request;
    // 3. by type
    int w = 0;
    const int edges = horizontalEdges(*b);
    if (type == Block::TEXT) {
        w = textWidth(*this, *b, index);
    } else if (type == Block::SPACE || type == Block::FRAGMENT) {
        std::fprintf(stderr, "get_width(): internal error root.type==Block::%s\n",
                     type == Block::SPACE ? "SPACE" : "FRAGMENT");
    } else if (type == Block::BR) {
        w = edges;
    } else if (type == Block::AUDIO || type == Block::HIDDEN) {
        w = 0;
    } else if (type == Block::IMG) {
        int64_t iw = b->objects().image ? b->objects().image->width() : 0;
        int64_t ih = b->objects().image ? b->objects().image->height() : 0;
        // A height alone scales the width by the image's ratio: 200 by 100 with a height of 50
        // gives 100. An image without a height gives 0 instead of dividing by it.
        int64_t natural = iw;
        if (isPixels(b->width_value))
            natural = lengthOf(b->width_value);
        else if (isPixels(b->height_value))
            natural = ih > 0 ? iw * lengthOf(b->height_value) / ih : 0;
        w = addSat(natural, edges);
    } else if (type == Block::VIDEO) {
        b->width_value.resolve_percent(SizeRequest{std::min(request.mode, 2), subSat(request.px, edges)});
        w = addSat(lengthOf(b->width_value), edges);
    } else if (isPixels(b->width_value) && type != Block::TD) {
        // A TD goes on to containerWidth so that tableIntrinsicWidth can weigh its content against
        // the declared width. For TABLE and BUTTON the declared width is returned without adding
        // edges.
        if (type == Block::TABLE || type == Block::BUTTON)
            w = lengthOf(b->width_value);
        else
            w = addSat(lengthOf(b->width_value), edges);
    } else if (type == Block::HR) {
        w = 1;
    } else if (type == Block::INPUT || type == Block::SELECT) {
        if (index == 0 && b->width_value.unit == 2) {
            w = 1;
        } else {
            set_font(*b->font);
            w = addSat(b->objects().input ? b->objects().input->preferred_width() : 0, edges);
        }
    } else if (type == Block::SOURCE) {
        w = 0;
    } else if (type == Block::TABLE) {
        w = tableIntrinsicWidth(*this, *b, index, request);
    } else {
        w = containerWidth(*this, *b, index, request);
    }
    b->edit_measures().intrinsic_width[index] = w;
    return w;
}

} // namespace qorhtml
