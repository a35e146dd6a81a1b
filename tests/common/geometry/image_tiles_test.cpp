// The arithmetic of repeated pictures: the drawn size of a background picture for every form of
// background-size, its position, the tiles that meet the clip (found without walking), and the
// tiles of a border-image edge.
#include "common/geometry/image_tiles.h"

#include <gtest/gtest.h>

namespace {

using qorhtml::BackgroundPlacement;

qorhtml::CSSValue percent(int n)
{
    qorhtml::CSSValue v;
    v.unit = 2;
    v.number = n;
    return v;
}

qorhtml::CSSValue pixels(int n)
{
    qorhtml::CSSValue v;
    v.unit = 1;
    v.number = v.pixels = n;
    return v;
}

TEST(BackgroundSize, EveryForm)
{
    // a 40 x 10 picture in a 200 x 100 box at zoom 1.5
    struct Case {
        int mode, S, T;
        int64_t w, h;
    };
    const Case cases[] = {
        {0, 20, 30, 30, 45},  // both pixels: zoomed
        {0, 20, 0, 30, 7},    // auto height keeps the proportions: 10 * 30 / 40
        {0, 20, -50, 30, 50}, // percent of the box height
        {0, -50, 30, 100, 45},  {0, -50, 0, 100, 25},
        {0, -50, -10, 100, 10}, {0, 0, 20, 40, 30}, // auto width is the natural width, not zoomed
        {0, 0, -10, 40, 10},    {0, 0, 0, 60, 15},  // natural size times the zoom
        {1, 0, 0, 200, 50},                         // contain: 5 x
        {2, 0, 0, 400, 100},                        // cover: 10 x
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        BackgroundPlacement p;
        p.w = 200;
        p.h = 100;
        p.zoom = 1.5f;
        p.size_mode = cases[i].mode;
        p.size_w = cases[i].S;
        p.size_h = cases[i].T;
        const qorhtml::TileSize size = qorhtml::background_size(p, 40, 10);
        EXPECT_EQ(size.w, cases[i].w) << "case " << i;
        EXPECT_EQ(size.h, cases[i].h) << "case " << i;
    }
    // auto and 20 pixels on a 40 x 10 picture at zoom 1: 40 x 20
    BackgroundPlacement p;
    p.size_h = 20;
    const qorhtml::TileSize size = qorhtml::background_size(p, 40, 10);
    EXPECT_EQ(size.w, 40);
    EXPECT_EQ(size.h, 20);
}

TEST(BackgroundTiles, PositionsAndCoverage)
{
    struct Case {
        int repeat;
        qorhtml::CSSValue px, py;
        int64_t x0, columns, y0, rows;
    };
    // a 30 x 20 picture in the box (10, 10, 100, 50), clipped to the box
    const Case cases[] = {
        {0, percent(50), percent(50), 45, 1, 25, 1}, // centred: (100 - 30) / 2
        {0, percent(100), pixels(5), 80, 1, 15, 1},  // right; pixels as given
        {0, {}, {}, 10, 1, 10, 1},                   // unset: the box corner
        {1, percent(50), percent(0), -15, 5, 10, 1}, // tiles start left of the clip and cover it
        {2, pixels(0), percent(50), 10, 1, 5, 3},    // the same downwards
        {3, percent(50), percent(50), -15, 5, 5, 3}, // both
        {3, pixels(200), pixels(0), 0, 4, 10, 3},    // a position past the box still covers it
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        BackgroundPlacement p;
        p.x = p.y = 10;
        p.w = 100;
        p.h = 50;
        p.repeat = cases[i].repeat;
        p.pos_x = cases[i].px;
        p.pos_y = cases[i].py;
        const qorhtml::BackgroundTiles t = qorhtml::background_tiles(p, 30, 20, 10, 10, 100, 50);
        EXPECT_EQ(t.columns.first, cases[i].x0) << "case " << i;
        EXPECT_EQ(t.columns.count, cases[i].columns) << "case " << i;
        EXPECT_EQ(t.rows.first, cases[i].y0) << "case " << i;
        EXPECT_EQ(t.rows.count, cases[i].rows) << "case " << i;
        if (p.repeat & 1) {
            // the tiles cover the clip from its left edge to its right edge
            EXPECT_LE(t.columns.first, 10) << "case " << i;
            EXPECT_GE(t.columns.first + t.columns.count * 30, 110) << "case " << i;
        }
    }
}

TEST(BackgroundTiles, ExtremesCostNothing)
{
    BackgroundPlacement p;
    p.w = 240;
    p.h = 320;
    p.size_w = p.size_h = 1;
    p.pos_x = pixels(100000000); // 10^8 one-pixel tiles to the left of the clip
    const qorhtml::BackgroundTiles t = qorhtml::background_tiles(p, 8, 8, 0, 0, 240, 320);
    EXPECT_EQ(t.columns.first, 0);
    EXPECT_EQ(t.columns.count, 240);
    // a drawn size of 0 draws nothing
    p.size_w = -1; // 1 % of 40 pixels
    p.w = 40;
    EXPECT_EQ(qorhtml::background_tiles(p, 8, 8, 0, 0, 240, 320).columns.count, 0);
    // a huge size is only its part in the clip
    p.size_w = p.size_h = 2000000000;
    p.zoom = 1000.0f;
    p.pos_x = percent(50);
    const qorhtml::BackgroundTiles big = qorhtml::background_tiles(p, 8, 8, 0, 0, 240, 320);
    EXPECT_EQ(big.columns.count, 1);
    EXPECT_EQ(big.rows.count, 1);
}

TEST(EdgeTiles, RoundedToWholeTiles)
{
    // a 30-pixel tile on a 100-pixel edge: 4 tiles 25 apart
    const qorhtml::EdgeTiles t = qorhtml::edge_tiles(100, 10, 30, 10);
    EXPECT_EQ(t.count, 4);
    EXPECT_DOUBLE_EQ(t.step, 25.0);
    EXPECT_EQ(t.size, 25);
    int64_t first, last;
    qorhtml::visible_tiles(0, t, 0, 100, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    // a piece of zero size, or a zero-long edge, gives no tiles (nothing divides by 0)
    EXPECT_EQ(qorhtml::edge_tiles(100, 10, 0, 10).count, 0);
    EXPECT_EQ(qorhtml::edge_tiles(100, 10, 30, 0).count, 0);
    EXPECT_EQ(qorhtml::edge_tiles(0, 10, 30, 10).count, 0);
    // a very long edge visits only the tiles near the view
    const qorhtml::EdgeTiles far = qorhtml::edge_tiles(int64_t(1) << 39, 1, 1, 1);
    qorhtml::visible_tiles(0, far, 1000, 1240, first, last);
    EXPECT_LE(last - first, 250);
}

} // namespace
