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
    const std::array<qorhtml::PieceRect, 9> cuts =
        qorhtml::border_image_pieces(slices, picture.width(), picture.height());
    std::array<PicturePtr, 9> pieces;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const qorhtml::PieceRect& r = cuts[i];
        if (r.cut)
            pieces[i] = std::make_shared<Picture>(unsigned(r.w), unsigned(r.h), picture, unsigned(r.x),
                                                  unsigned(r.y));
    }
    return pieces;
}

void HtmlBorderImage::draw(int x, int y, int w, int h)
{
    // 1.-3. the side widths, the outsets and the outer box's three columns and three rows
    const qorhtml::BorderImageFrame frame = qorhtml::border_image_frame(
        widths, outsets, block && block->box ? block->box->border_widths : nullptr, x, y, w, h);
    const int64_t* colX = frame.column_x;
    const int64_t* colW = frame.column_w;
    const int64_t* rowY = frame.row_y;
    const int64_t* rowH = frame.row_h;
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
