#pragma once

#include "common/css/css_value.h"

#include <array>
#include <cstdint>

namespace qorhtml {

// The arithmetic of pictures repeated over a box, shared by the screen and the printer: background
// pictures (size, position, the tiles that meet the clip) and the edges of border images (a whole
// number of stretched tiles). Lengths are 64-bit and kept within +-2^40 pixels, far beyond any
// screen or band, so no product of CSS numbers overflows.

// A drawn size in pixels.
struct TileSize {
    int64_t w = 0, h = 0;
};

// What places a background picture: the box it positions against (device pixels), the zoom and the
// background-size, -repeat and -position values as the engine stores them.
struct BackgroundPlacement {
    int64_t x = 0, y = 0, w = 0, h = 0;
    float zoom = 1.0f;
    int size_mode = 0;          // 0 explicit or auto, 1 contain, 2 cover
    int size_w = 0, size_h = 0; // positive pixels, negative percent, 0 auto
    int repeat = 3;             // bit 0 horizontal, bit 1 vertical
    CSSValue pos_x, pos_y;      // unset, pixels (not zoomed) or percent of the free space
};

// The drawn size of a picture of iw x ih: "contain" and "cover" scale it into or over the box, else
// explicit sizes are zoomed, percentages taken of the box, an auto height keeps the picture's
// proportions, an auto width is the natural width, and both auto the natural size times the zoom.
TileSize background_size(const BackgroundPlacement& p, int64_t iw, int64_t ih);

// One axis of a position: pixels as given, a percentage of `free_space` (the box less the drawn
// size, integer division), 0 when unset.
int64_t background_offset(const CSSValue& position, int64_t free_space);

// The tiles of one axis: `count` tiles of the drawn size from `first` on.
struct TileRun {
    int64_t first = 0, count = 0;
};

// The tiles to paint: columns x rows of size w x h from (x, y), only those that meet the clip
// (none when the drawn size is empty); a direction without repeat has one tile at the position.
struct BackgroundTiles {
    TileSize size;
    TileRun columns, rows;
};

// The tiles of a picture of iw x ih placed by `p` in the clip (cx, cy, cw, ch): a repeated
// direction starts with the tile that covers the clip's near edge (found by arithmetic) and
// covers the box's extent from the position on, within the clip.
BackgroundTiles background_tiles(const BackgroundPlacement& p, int64_t iw, int64_t ih, int64_t cx, int64_t cy,
                                 int64_t cw, int64_t ch);

// A border-image edge filled with tiles: `count` tiles `size` long, tile k at start + trunc(k * step).
struct EdgeTiles {
    int64_t count = 0;
    double step = 0.0;
    int64_t size = 0;
};

// The tiles of an edge `length` long and `thickness` thick from a piece `along` x `across` pixels
// (along the edge, across it): each as long as the piece scaled to the thickness (at least 1), a
// whole number of them stretched to fill the edge. Nothing when any length is not positive.
EdgeTiles edge_tiles(int64_t length, int64_t thickness, int64_t along, int64_t across);

// The range [first, last] of those tiles, placed from `start`, that can meet [low, high): a few
// more than those that do, never all of a very long edge. last < first when none.
void visible_tiles(int64_t start, const EdgeTiles& tiles, int64_t low, int64_t high, int64_t& first,
                   int64_t& last);

// The nine cells of a border image drawn around the box (x, y, w, h): columns left, middle,
// right and rows top, middle, bottom. A side is as wide as its border-image width (unset: the
// box's border width; a bare number: a multiple of it; a percentage: of the box's height for top
// and bottom, of its width for the sides); the box grows by the outsets (a bare number: a multiple
// of the side's width; percentages count 0).
struct BorderImageFrame {
    int64_t column_x[3], column_w[3];
    int64_t row_y[3], row_h[3];
};

// Where the nine pieces of a border image are cut from a picture of iw x ih, in the order top-left,
// top, top-right, left, centre, right, bottom-left, bottom, bottom-right, for slices top, right,
// bottom, left (pixels, or percentages of the height for top and bottom and of the width for the
// sides, each cut back to the picture): the corners always; the top and bottom edges while the
// side slices leave a middle column, the left and right edges while the top and bottom slices
// leave a middle row, the centre when both hold. A piece not cut has `cut` false.
struct PieceRect {
    int64_t x = 0, y = 0, w = 0, h = 0;
    bool cut = false;
};
std::array<PieceRect, 9> border_image_pieces(const CSSValue slices[4], int64_t iw, int64_t ih);

BorderImageFrame border_image_frame(const CSSValue widths[4], const CSSValue outsets[4],
                                    const CSSValue border_widths[4], int64_t x, int64_t y, int64_t w,
                                    int64_t h);

} // namespace qorhtml
