#include "prt/border_image.h"

#include "common/base/string_helpers.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "common/geometry/image_tiles.h"
#include "common/geometry/size_request.h"
#include "prt/band_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qorprt {

namespace {

// Lengths of the drawing are kept within +-2^40 dots, far beyond any band: products of CSS
// numbers (up to 2^31 each) cannot overflow, and what they would place is never seen.
constexpr int64_t kFar = int64_t(1) << 40;

int64_t clampFar(int64_t v)
{
    return std::clamp(v, -kFar, kFar);
}

int64_t mulFar(int64_t a, int64_t b)
{
    return clampFar(int64_t(std::clamp<__int128>(static_cast<__int128>(a) * b, -kFar, kFar)));
}

// A side's length that may be a percentage: of w for the right and left sides (1, 3), of h for
// the top and bottom (0, 2); otherwise its pixels, 0 when it has none.
int64_t sideLength(const qorhtml::CSSValue& v, int side, int64_t w, int64_t h)
{
    if (v.unit == 2)
        return mulFar(v.number, (side & 1) ? w : h) / 100;
    return v.level != 0 ? v.pixels : 0;
}

bool usable(const PicturePtr& piece)
{
    return piece && piece->width() > 0 && piece->height() > 0;
}

// An edge strip: along the edge from `start` for `length` dots, across it from `across` for
// `thickness`; a horizontal edge runs along x.
struct Edge {
    bool horizontal;
    int64_t start, length, across, thickness;
};

// The piece stretched over the strip, or for a repeat mode a whole number of tiles, each as long
// as the piece scaled to the strip's thickness (at least 1), stretched together to fill it.
void drawEdge(BandCanvas& canvas, const Rect& view, const Picture& piece, const Edge& e, int repeat)
{
    auto put = [&](int64_t at, int64_t size) {
        if (e.horizontal)
            canvas.draw_rgba_scaled(at, e.across, size, e.thickness, piece);
        else
            canvas.draw_rgba_scaled(e.across, at, e.thickness, size, piece);
    };
    if (repeat == 0) {
        put(e.start, e.length);
        return;
    }
    const int64_t along = e.horizontal ? piece.width() : piece.height();
    const int64_t across = e.horizontal ? piece.height() : piece.width();
    const qorhtml::EdgeTiles tiles = qorhtml::edge_tiles(e.length, e.thickness, along, across);
    const int64_t low = e.horizontal ? view.x : view.y;
    const int64_t high = low + (e.horizontal ? view.w : view.h);
    int64_t first, last;
    qorhtml::visible_tiles(e.start, tiles, low, high, first, last);
    for (int64_t i = first; i <= last; ++i)
        put(e.start + int64_t(double(i) * tiles.step), tiles.size);
}

} // namespace

std::optional<std::string> border_image_url(const char* source)
{
    return qorhtml::url_reference(source);
}

std::array<PicturePtr, 9> cut_border_pieces(const Picture& picture, const qorhtml::CSSValue slices[4])
{
    const int64_t width = picture.width(), height = picture.height();
    int64_t cut[4];
    for (int s = 0; s < 4; ++s) {
        qorhtml::CSSValue v = slices[s];
        v.resolve_percent(qorhtml::SizeRequest{2, int((s & 1) ? width : height)});
        const int64_t size = v.unit == 3 ? v.number : v.level != 0 ? v.pixels : 0;
        cut[s] = std::clamp<int64_t>(size, 0, (s & 1) ? width : height);
    }
    const int64_t T = cut[0], R = cut[1], B = cut[2], L = cut[3];
    auto piece = [&picture](int64_t x, int64_t y, int64_t w, int64_t h) {
        return std::make_shared<Picture>(unsigned(w), unsigned(h), picture, unsigned(x), unsigned(y));
    };
    std::array<PicturePtr, 9> pieces;
    pieces[HtmlBorderImage::kTopLeft] = piece(0, 0, L, T);
    pieces[HtmlBorderImage::kTopRight] = piece(width - R, 0, R, T);
    pieces[HtmlBorderImage::kBottomLeft] = piece(0, height - B, L, B);
    pieces[HtmlBorderImage::kBottomRight] = piece(width - R, height - B, R, B);
    const bool middleColumn = L + R < width, middleRow = T + B < height;
    if (middleColumn) {
        pieces[HtmlBorderImage::kTop] = piece(L, 0, width - L - R, T);
        pieces[HtmlBorderImage::kBottom] = piece(L, height - B, width - L - R, B);
    }
    if (middleRow) {
        pieces[HtmlBorderImage::kLeft] = piece(0, T, L, height - T - B);
        pieces[HtmlBorderImage::kRight] = piece(width - R, T, R, height - T - B);
    }
    if (middleColumn && middleRow)
        pieces[HtmlBorderImage::kCentre] = piece(L, T, width - L - R, height - T - B);
    return pieces;
}

void HtmlBorderImage::draw(int x, int y, int w, int h)
{
    // 1. side widths: unset is the block's border width, a bare number a multiple of it
    int64_t ws[4], os[4];
    for (int s = 0; s < 4; ++s) {
        const int64_t border = block && block->box ? sideLength(block->box->border_widths[s], s, w, h) : 0;
        const qorhtml::CSSValue& v = widths[s];
        ws[s] = v.unit == 0   ? border
                : v.unit == 3 ? mulFar(v.number, border)
                              : clampFar(sideLength(v, s, w, h));
    }
    // 2. outsets: a bare number is a multiple of the side's width; percentages do not count
    for (int s = 0; s < 4; ++s) {
        const qorhtml::CSSValue& v = outsets[s];
        os[s] = v.unit == 3 ? mulFar(v.number, ws[s]) : v.unit == 2 || v.level == 0 ? 0 : v.pixels;
    }
    // 3. the outer box and its three columns and three rows
    const int64_t X0 = int64_t(x) - os[3], Y0 = int64_t(y) - os[0];
    const int64_t OW = int64_t(w) + os[3] + os[1], OH = int64_t(h) + os[0] + os[2];
    const int64_t colX[3] = {X0, X0 + ws[3], X0 + OW - ws[1]};
    const int64_t colW[3] = {ws[3], OW - ws[3] - ws[1], ws[1]};
    const int64_t rowY[3] = {Y0, Y0 + ws[0], Y0 + OH - ws[2]};
    const int64_t rowH[3] = {ws[0], OH - ws[0] - ws[2], ws[2]};
    const Rect view = owner->view();
    if (view.empty())
        return;

    // 4. the top and bottom edges, 5. the left and right edges
    const struct {
        int piece;
        bool horizontal;
        int cell; // the row of a horizontal edge, the column of a vertical one
    } edges[4] = {{kTop, true, 0}, {kBottom, true, 2}, {kLeft, false, 0}, {kRight, false, 2}};
    for (const auto& e : edges) {
        const int64_t length = e.horizontal ? colW[1] : rowH[1];
        const int64_t thickness = e.horizontal ? rowH[e.cell] : colW[e.cell];
        const PicturePtr& piece = pieces[std::size_t(e.piece)];
        if (length <= 0 || thickness <= 0 || !usable(piece))
            continue;
        const Edge edge{e.horizontal, e.horizontal ? colX[1] : rowY[1], length,
                        e.horizontal ? rowY[e.cell] : colX[e.cell], thickness};
        drawEdge(*owner, view, *piece, edge, e.horizontal ? repeat_h : repeat_v);
    }
    // 6. the corners, each scaled to its cell; 7. the centre piece is never drawn
    const struct {
        int piece, column, row;
    } corners[4] = {{kTopLeft, 0, 0}, {kTopRight, 2, 0}, {kBottomRight, 2, 2}, {kBottomLeft, 0, 2}};
    for (const auto& c : corners) {
        const PicturePtr& piece = pieces[std::size_t(c.piece)];
        if (colW[c.column] > 0 && rowH[c.row] > 0 && usable(piece))
            owner->draw_rgba_scaled(colX[c.column], rowY[c.row], colW[c.column], rowH[c.row], *piece);
    }
}

} // namespace qorprt
