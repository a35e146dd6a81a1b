/*
 * Works out where copies of a picture go, for backgrounds and for border images, on top of a few
 * helpers that saturate instead of overflowing. For a background, background_tiles takes the drawn
 * size from background_size, places it with background_offset and, in a repeating direction, lets
 * repeatedAxis trim the run to the clip. For a border image, the cutting, the frame, the edge
 * tiling and the visible range are separate steps that do not call each other; visible_tiles takes
 * what edge_tiles returned. No state is kept between calls.
 */
#include "common/geometry/image_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorhtml {

namespace {

// Sums of a few lengths at this bound stay far below the 64-bit limit, and a double holds whole
// numbers of this size exactly.
constexpr int64_t kFar = int64_t(1) << 40;

int64_t clampFar(int64_t v)
{
    return std::clamp(v, -kFar, kFar);
}

// A floating-point length rounded half away from zero, within the far range (NaN gives 0).
int64_t roundFar(double v)
{
    // Only NaN differs from itself; it has to go before the clamp, which cannot order it.
    if (!(v == v))
        return 0;
    // Clamped before rounding, as llround has no defined result for a value outside its range.
    return std::llround(std::clamp(v, double(-kFar), double(kFar)));
}

// a * b within the far range; no 128-bit type, which 32-bit targets lack
int64_t mulFar(int64_t a, int64_t b)
{
    int64_t product;
    // On overflow the product is unusable, so the signs of the factors choose the end of the
    // range.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? -kFar : kFar;
    return clampFar(product);
}

// ceil(a / d) for a >= 0, d > 0.
int64_t ceilDiv(int64_t a, int64_t d)
{
    // Adding the remainder's tile afterwards avoids a + d - 1, which could overflow.
    return a / d + (a % d != 0 ? 1 : 0);
}

// One axis: the tile at `origin` moved by whole tiles to the clip's near edge, the length to cover
// changed by as much, then the tiles up to that length or the clip's far edge.
TileRun repeatedAxis(int64_t origin, int64_t tile, int64_t length, int64_t low, int64_t high)
{
    // Needs tile > 0, which background_tiles checks first. With origin 25, tile 10, length 100 and
    // clip 0 to 50, moved is -3, first -5 and length 130, so the covered end stays at 125; the
    // count is min(13, 6) = 6.
    TileRun run;
    int64_t moved;
    if (origin > low)
        moved = -ceilDiv(origin - low, tile);
    else
        moved = std::max<int64_t>(0, ceilDiv(std::max<int64_t>(0, low - origin - tile), tile));
    run.first = origin + moved * tile;
    length -= moved * tile;
    if (length <= 0 || high <= low)
        return run;
    run.count = std::min(ceilDiv(length, tile), ceilDiv(high - run.first, tile));
    return run;
}

// A side's length that may be a percentage: of w for the right and left sides (1, 3), of h for
// the top and bottom (0, 2); otherwise its pixels, 0 when it has none.
int64_t sideLength(const CSSValue& v, int side, int64_t w, int64_t h)
{
    // Multiplied before dividing, so the fraction is lost only once: 33 % of 10 gives 330 / 100 =
    // 3.
    if (v.unit == 2)
        return mulFar(v.number, (side & 1) ? w : h) / 100;
    return v.level != 0 ? v.pixels : 0;
}

} // namespace

TileSize background_size(const BackgroundPlacement& p, int64_t iw, int64_t ih)
{
    TileSize size;
    // Also guards the divisions by iw and ih below.
    if (iw <= 0 || ih <= 0)
        return size;
    if (p.size_mode == 1 || p.size_mode == 2) {
        // A 100 x 100 picture in a 200 x 100 box has ratios 2 and 1: mode 1 draws it 100 x 100,
        // mode 2 draws it 200 x 200.
        const double sx = double(p.w) / double(iw), sy = double(p.h) / double(ih);
        const double s = p.size_mode == 1 ? std::min(sx, sy) : std::max(sx, sy);
        size.w = roundFar(double(iw) * s);
        size.h = roundFar(double(ih) * s);
        return size;
    }
    const int64_t S = p.size_w, T = p.size_h;
    const double zoom = p.zoom;
    if (S > 0)
        size.w = roundFar(double(S) * zoom);
    else if (S < 0)
        size.w = mulFar(-S, p.w) / 100;
    else
        size.w = T != 0 ? iw : roundFar(double(iw) * zoom);
    // The width must be settled by now, because an auto height is derived from it: a 200 x 100
    // picture drawn 100 wide becomes 100 * 100 / 200 = 50 high.
    if (T > 0)
        size.h = roundFar(double(T) * zoom);
    else if (T < 0)
        size.h = mulFar(-T, p.h) / 100;
    else
        size.h = S != 0 ? mulFar(ih, size.w) / iw : roundFar(double(ih) * zoom);
    return size;
}

int64_t background_offset(const CSSValue& position, int64_t free_space)
{
    // The free space is negative when the picture is larger than the box; 50 % of -40 gives -20,
    // which still centres it.
    if (position.unit == 2)
        return mulFar(position.number, free_space) / 100;
    if (position.unit == 0 || position.level == 0)
        return 0;
    return position.pixels;
}

BackgroundTiles background_tiles(const BackgroundPlacement& p, int64_t iw, int64_t ih, int64_t cx, int64_t cy,
                                 int64_t cw, int64_t ch)
{
    BackgroundTiles tiles;
    tiles.size = background_size(p, iw, ih);
    const int64_t dw = tiles.size.w, dh = tiles.size.h;
    // an empty drawn size paints nothing (and would never advance a tile)
    if (dw <= 0 || dh <= 0 || cw <= 0 || ch <= 0)
        return tiles;
    const int64_t X = clampFar(p.x + background_offset(p.pos_x, p.w - dw));
    const int64_t Y = clampFar(p.y + background_offset(p.pos_y, p.h - dh));
    const bool across = p.repeat & 1, down = p.repeat & 2;
    tiles.columns = across ? repeatedAxis(X, dw, p.w, cx, cx + cw) : TileRun{X, 1};
    tiles.rows = down ? repeatedAxis(Y, dh, p.h, cy, cy + ch) : TileRun{Y, 1};
    return tiles;
}

EdgeTiles edge_tiles(int64_t length, int64_t thickness, int64_t along, int64_t across)
{
    EdgeTiles tiles;
    if (length <= 0 || thickness <= 0 || along <= 0 || across <= 0)
        return tiles;
    // Length 100, thickness 10 and a piece of 30 x 10 give t = 30, hence 4 tiles with a step of
    // 25. Rounding the count up means that a step is never longer than t.
    const int64_t t = std::max<int64_t>(1, mulFar(thickness, along) / across);
    tiles.count = ceilDiv(length, t);
    tiles.step = double(length) / double(tiles.count);
    // Rounded up so that truncated tile positions leave no gap: a step of 14.3 puts neighbours 14
    // or 15 pixels apart, and 15 covers both.
    tiles.size = int64_t(std::ceil(tiles.step));
    return tiles;
}

void visible_tiles(int64_t start, const EdgeTiles& tiles, int64_t low, int64_t high, int64_t& first,
                   int64_t& last)
{
    first = 0;
    last = -1;
    if (tiles.count <= 0 || tiles.step <= 0.0)
        return;
    // Tile size and one spare pixel are taken off to allow for the rounding of positions. With
    // start 0, 4 tiles of step and size 25 and the range 60 to 80, this gives tiles 1 to 3, of
    // which 2 and 3 really meet it.
    first = std::max<int64_t>(0, int64_t(std::floor(double(low - start - tiles.size - 1) / tiles.step)));
    last = std::min<int64_t>(tiles.count - 1, int64_t(std::ceil(double(high - start) / tiles.step)));
}

std::array<PieceRect, 9> border_image_pieces(const CSSValue slices[4], int64_t iw, int64_t ih)
{
    int64_t cut[4];
    for (int s = 0; s < 4; ++s) {
        // A copy, since resolving the percentage changes the value and the slices are const.
        CSSValue v = slices[s];
        v.resolve_percent(SizeRequest{2, int(std::clamp<int64_t>((s & 1) ? iw : ih, 0, INT32_MAX))});
        const int64_t size = v.unit == 3 ? v.number : v.level != 0 ? v.pixels : 0;
        // The bounds must be in order, so iw and ih may not be negative.
        cut[s] = std::clamp<int64_t>(size, 0, (s & 1) ? iw : ih);
    }
    const int64_t T = cut[0], R = cut[1], B = cut[2], L = cut[3];
    // Slices that meet or overlap leave a middle size of zero or less, so `cut` has to be checked
    // before a piece's size is used.
    const bool column = L + R < iw, row = T + B < ih;
    return std::array<PieceRect, 9>{{{0, 0, L, T, true},
                                     {L, 0, iw - L - R, T, column},
                                     {iw - R, 0, R, T, true},
                                     {0, T, L, ih - T - B, row},
                                     {L, T, iw - L - R, ih - T - B, column && row},
                                     {iw - R, T, R, ih - T - B, row},
                                     {0, ih - B, L, B, true},
                                     {L, ih - B, iw - L - R, B, column},
                                     {iw - R, ih - B, R, B, true}}};
}

BorderImageFrame border_image_frame(const CSSValue widths[4], const CSSValue outsets[4],
                                    const CSSValue border_widths[4], int64_t x, int64_t y, int64_t w,
                                    int64_t h)
{
    int64_t ws[4], os[4];
    for (int s = 0; s < 4; ++s) {
        const int64_t border = border_widths ? sideLength(border_widths[s], s, w, h) : 0;
        const CSSValue& v = widths[s];
        // An unset width falls back to the border, which counts as 0 when no border widths are
        // passed.
        ws[s] = v.unit == 0   ? border
                : v.unit == 3 ? mulFar(v.number, border)
                              : clampFar(sideLength(v, s, w, h));
    }
    for (int s = 0; s < 4; ++s) {
        const CSSValue& v = outsets[s];
        // A bare number multiplies the width found in the loop above, not the box's own border
        // width.
        os[s] = v.unit == 3 ? mulFar(v.number, ws[s]) : v.unit == 2 || v.level == 0 ? 0 : v.pixels;
    }
    // For a box at 0, 100 wide, with side widths 5 and outsets 10, X0 is -10 and OW 120: the
    // columns start at -10, -5 and 105 and are 5, 110 and 5 wide.
    const int64_t X0 = x - os[3], Y0 = y - os[0];
    const int64_t OW = w + os[3] + os[1], OH = h + os[0] + os[2];
    return BorderImageFrame{{X0, X0 + ws[3], X0 + OW - ws[1]},
                            {ws[3], OW - ws[3] - ws[1], ws[1]},
                            {Y0, Y0 + ws[0], Y0 + OH - ws[2]},
                            {ws[0], OH - ws[0] - ws[2], ws[2]}};
}

} // namespace qorhtml
