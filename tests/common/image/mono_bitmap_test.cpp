/*
 * Checks a one-bit-per-pixel bitmap by drawing into small instances and comparing the result with
 * pictures written as text. One art() parses such a picture into a bitmap and the other prints a
 * bitmap back, so a failed comparison shows both pictures. The text covers only pixels inside the
 * width, so tests about padding or bit order compare the raw bytes instead. Most tests walk a
 * table, start from a fresh bitmap for each entry and report the index of the failing one. Two of
 * them use a second, simpler way to reach the same picture as their reference.
 */
#include "common/image/mono_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using qorhtml::MonoBitmap;

namespace {

// Bitmaps as ASCII art: '#' ink, '.' paper, rows separated by '|'.
MonoBitmap art(const std::string& text)
{
    // Starts with one empty row, so text without '|' gives a single row and empty text gives a
    // bitmap 0 wide and 1 high.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '|')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    // The first row sets the width. Later rows must be at least as long, because lines[y][x] is
    // not range-checked; a longer one is cut off.
    MonoBitmap b(static_cast<int>(lines[0].size()), static_cast<int>(lines.size()));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.setPixel(x, y, lines[y][x] == '#');
    return b;
}

std::string art(const MonoBitmap& b)
{
    std::string out;
    for (int y = 0; y < b.height; ++y) {
        // The separator stands only between rows, so a 0 x 0 bitmap prints as an empty string,
        // which the last Resize case expects.
        if (y)
            out += '|';
        for (int x = 0; x < b.width; ++x)
            out += b.getPixel(x, y) ? '#' : '.';
    }
    return out;
}

// Every row of a w x h bitmap the same text.
std::string rows(const std::string& row, int h)
{
    std::string out;
    for (int y = 0; y < h; ++y)
        out += (y ? "|" : "") + row;
    return out;
}

TEST(MonoBitmap, LayoutAndFill)
{
    // 13 pixels take two bytes a row and leave the low 3 bits of the second as padding; two rows
    // make the 4 bytes compared below.
    MonoBitmap b(13, 2);
    EXPECT_EQ(b.bytesPerRow, 2);
    EXPECT_EQ(b.bits, std::vector<unsigned char>(4, 0));
    b.setPixel(8, 0, 1);
    EXPECT_EQ(b.bits[1], 0x80); // pixel (8, 0) is bit 7 of byte 1
    b.fill(1);
    EXPECT_EQ(b.bits, std::vector<unsigned char>(4, 0xFF)); // padding set too
    // Mode 2 starts from all ones here: byte 0 becomes 0 and byte 1 loses only its top 5 bits,
    // 0xFF ^ 0xF8 = 0x07.
    b.fill(2);
    EXPECT_EQ(b.bits, (std::vector<unsigned char>{0, 0x07, 0, 0x07})); // only the 13 pixels inverted
    // An unknown mode must change nothing, so the 0x07 left by the inversion is still there.
    b.fill(7);
    EXPECT_EQ(b.bits[1], 0x07);
    b.fill(0);
    EXPECT_EQ(b.bits, std::vector<unsigned char>(4, 0));

    MonoBitmap empty;
    empty.fill(1);
    EXPECT_TRUE(empty.bits.empty());
}

TEST(MonoBitmap, NegativeSizeGivesEmptyBitmap)
{
    const int sizes[][2] = {{-1, 5}, {5, -1}, {INT_MIN, INT_MIN}, {0, 3}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        MonoBitmap b(sizes[i][0], sizes[i][1]);
        EXPECT_TRUE(b.bits.empty()) << "case " << i;
        EXPECT_EQ(b.width * b.height, 0) << "case " << i;
        // Drawing, rotating and resizing must cope with a bitmap that has no bytes, and resize
        // must treat a negative side as the constructor does.
        b.fillRect(0, 0, 5, 5, 1);
        b.line(0, 0, 5, 5, 1);
        b.blit(0, 0, art("##|##"), 0, 0, 2, 2, 0);
        b.rotateLeft();
        b.resize(-3, 2);
        EXPECT_TRUE(b.bits.empty()) << "case " << i;
    }
}

// On a 32-bit target, byte counts beyond the address space must not wrap into a small buffer.
TEST(MonoBitmap, SizeBeyondA32BitAddressSpaceGivesEmptyBitmap)
{
    // With 64 bits these byte counts are representable, nearly 2^59 for the largest, so nothing
    // wraps that the test could look for.
    if (sizeof(std::size_t) >= 8)
        GTEST_SKIP() << "a 64-bit size_t holds every bitmap size";
    // 65536 bytes a row times 65537 rows is 2^32 + 65536, which 32 bits would cut to 65536.
    // INT_MAX by 17 needs 2^28 bytes a row and would be cut from 2^32 + 2^28 to 2^28.
    const int sizes[][2] = {{8 * 65536, 65537}, {INT_MAX, INT_MAX}, {INT_MAX, 17}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        MonoBitmap b(sizes[i][0], sizes[i][1]);
        EXPECT_TRUE(b.bits.empty()) << "case " << i;
        EXPECT_EQ(b.width * b.height, 0) << "case " << i;
        b.fill(1);
        b.fillRect(0, 0, 5, 5, 1);
        b.line(0, 0, 5, 5, 1);
        EXPECT_TRUE(b.bits.empty()) << "case " << i;
    }
}

TEST(MonoBitmap, SetPixelIgnoresOutside)
{
    MonoBitmap b(3, 2);
    const int points[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};
    for (auto& p : points)
        b.setPixel(p[0], p[1], 1);
    EXPECT_EQ(art(b), "...|...");
    b.setPixel(2, 1, 1);
    // Set first so that the next call, with 5, has a pixel to clear.
    b.setPixel(0, 0, 1);
    b.setPixel(0, 0, 5); // any value other than 1 clears
    EXPECT_EQ(art(b), "...|..#");
}

TEST(MonoBitmap, FillRect)
{
    struct Case {
        int x, y, w, h, mode;
        const char* want;
    };
    // Rectangles are clipped to the bitmap: 7 x 6 at (-5, -5) ends before x 2 and y 1, which
    // leaves two pixels of row 0. With x and w both INT_MAX the right edge lies past the int range
    // and must not wrap to -2, while -10 + INT_MAX still fits and covers the whole row.
    const Case cases[] = {
        {1, 1, 3, 1, 1, "......|.###..|......"},
        {-5, -5, 7, 6, 1, "##....|......|......"},
        {4, 2, 10, 10, 2, "......|......|....##"},
        {0, 0, 6, 3, 2, "######|######|######"},
        {6, 0, 3, 3, 1, "......|......|......"},  // right of the bitmap
        {2, 0, -1, 3, 1, "......|......|......"}, // negative width
        {0, 1, 3, -2, 1, "......|......|......"}, // negative height
        {1, 0, 2, 2, 3, "......|......|......"},  // no such mode
        {INT_MAX, 0, INT_MAX, 1, 1, "......|......|......"},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, "......|......|......"},
        {-10, 0, INT_MAX, 1, 1, "######|......|......"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap b(6, 3);
        b.fillRect(cases[i].x, cases[i].y, cases[i].w, cases[i].h, cases[i].mode);
        EXPECT_EQ(art(b), cases[i].want) << "case " << i;
    }

    MonoBitmap big(20, 20);
    big.fillRect(-5, -5, 10, 10, 1);
    MonoBitmap square(20, 20);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            square.setPixel(x, y, 1);
    EXPECT_EQ(art(big), art(square));
    big.fill(0);
    big.fillRect(15, 0, 10, 1, 2);
    // The first 20 characters are row 0. The rectangle spans x 15 to 24 and is clipped to 15 to
    // 19, five pixels.
    EXPECT_EQ(art(big).substr(0, 20), "...............#####");
    // an inverted rectangle clears a set one back where both overlap
    big.fillRect(0, 0, 20, 1, 2);
    EXPECT_EQ(art(big).substr(0, 20), "###############.....");
    big.fillRect(0, 0, 20, 1, 0);
    EXPECT_EQ(art(big), art(MonoBitmap(20, 20)));
}

TEST(MonoBitmap, Lines)
{
    struct Case {
        int x0, y0, x1, y1, value;
        const char* want; // on a 6 x 4 bitmap
    };
    // Pixels follow the exact line rounded to the nearest row: from (0, 0) to (5, 3) the heights
    // at x 1 to 4 are 0.6, 1.2, 1.8 and 2.4, giving rows 1, 1, 2, 2. Clipping must not bend that
    // slope, which the far endpoints check: from (INT_MIN, 3) to (INT_MAX, -2) the height at x 0
    // is a hair under 0.5, so row 0 is filled and row 1 stays empty.
    const Case cases[] = {
        {0, 0, 5, 3, 1, "#.....|.##...|...##.|.....#"},
        {5, 3, 0, 0, 1, "#.....|.##...|...##.|.....#"}, // the same pixels both ways
        {2, 2, 2, 2, 1, "......|......|..#...|......"},
        {-10, 1, 30, 1, 1, "......|######|......|......"},
        {3, -10, 3, 30, 1, "...#..|...#..|...#..|...#.."},
        {-3, -3, 9, 9, 1, "#.....|.#....|..#...|...#.."},
        {6, 0, 9, 3, 1, "......|......|......|......"},   // right of the bitmap
        {-4, 0, -1, 3, 1, "......|......|......|......"}, // left of it
        {0, -5, 5, -1, 1, "......|......|......|......"}, // above it
        {0, 4, 5, 9, 1, "......|......|......|......"},   // below it
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, "#.....|.#....|..#...|...#.."},
        {INT_MIN, 1, INT_MAX, 1, 1, "......|######|......|......"},
        // y = -1 - x passes just above; the edge rounding puts (0, 0) on it
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1, "#.....|......|......|......"},
        // far endpoints: the clipping products pass 64 bits
        {INT_MIN, 3, INT_MAX, -2, 1, "######|......|......|......"},
        {INT_MIN, INT_MAX, 4, 0, 1, "....#.|...#..|..#...|.#...."},
        {2147480000, -2147480000, -2147480000, 2147480003, 1, "...#..|.##...|#.....|......"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap b(6, 4);
        b.line(cases[i].x0, cases[i].y0, cases[i].x1, cases[i].y1, cases[i].value);
        EXPECT_EQ(art(b), cases[i].want) << "case " << i;
    }

    MonoBitmap row(20, 10);
    row.line(-10, 5, 30, 5, 1);
    EXPECT_EQ(art(row), rows("....................", 5) + "|" + "####################|" +
                            rows("....................", 4));
    MonoBitmap dot(20, 10);
    dot.line(3, 3, 3, 3, 1);
    // 20 pixels take 3 bytes a row, and x 3 is 0x80 >> 3 = 0x10 in the row's first byte. The count
    // below makes sure no other byte changed.
    EXPECT_EQ(dot.bits[3 * dot.bytesPerRow], 0x10);
    EXPECT_EQ(std::count(dot.bits.begin(), dot.bits.end(), 0), static_cast<long>(dot.bits.size()) - 1);
    MonoBitmap cleared(10, 10);
    cleared.fill(1);
    cleared.line(0, 0, 9, 9, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(cleared.getPixel(i, i), 0) << i;
        // The pixel right of the diagonal must survive; the modulo takes row 9 to x 0 instead of
        // outside the bitmap.
        EXPECT_EQ(cleared.getPixel((i + 1) % 10, i), 1) << i;
    }
}

TEST(MonoBitmap, ThickLines)
{
    struct Case {
        int thickness;
        const char* want; // a horizontal line through row 3 of a 7 x 7 bitmap, x 1 to 5
    };
    const char* plain = ".......|.......|.......|.#####.|.......|.......|.......";
    const char* three = ".......|.......|#######|#######|#######|.......|.......";
    // A thick line is the thin one repeated at offsets on a ring of radius r - 1/2, with r =
    // (thickness + 1) / 2. Thickness 3 gives r = 2 and shifts of up to one pixel each way, so rows
    // 2 to 4 are filled from x 0 to 6. Thickness 4 gives the same r. From -2 to 2 only the
    // unshifted stroke is left, and at -3 r is -1 and nothing is drawn.
    const Case cases[] = {
        {1, plain},
        {2, plain}, // even thickness draws like the odd one below
        {0, plain},
        {-1, plain},
        {-2, plain},
        {-3, ".......|.......|.......|.......|.......|.......|......."},
        {3, three},
        {4, three},
        {5, ".......|#######|#######|#######|#######|#######|......."},
        {INT_MAX, ".......|.......|.......|.......|.......|.......|......."}, // the ring's strokes all miss
        {INT_MIN, ".......|.......|.......|.......|.......|.......|......."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap b(7, 7);
        b.thickLine(1, 3, 5, 3, 1, cases[i].thickness);
        EXPECT_EQ(art(b), cases[i].want) << "case " << i;
    }
    MonoBitmap edge(4, 4);
    // Shifting an endpoint at INT_MAX by one leaves the int range, so the offsets need wider
    // arithmetic. Strokes shifted equally in x and y stay on y = x and pass through (0, 0).
    edge.thickLine(INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1, 3);
    EXPECT_EQ(edge.getPixel(0, 0), 1);
}

TEST(MonoBitmap, ThickLinesAreTheRingOfOffsetStrokes)
{
    // the defining form: every offset of the ring tried, four strokes each
    auto reference = [](MonoBitmap& b, int x0, int y0, int x1, int y1, int thickness) {
        if (thickness == 1) {
            b.line(x0, y0, x1, y1, 1);
            return;
        }
        // Both sides of the radius test are multiplied by 4 to stay in integers: i * i + j * j <
        // (r - 1/2)^2 becomes 4 * (i * i + j * j) < (2 * r - 1)^2.
        int r = (thickness + 1) / 2, d = (2 * r - 1) * (2 * r - 1);
        // An offset belongs to the ring when it lies inside the radius but its diagonal neighbour
        // further out does not. The signs mirror it into four quadrants; on an axis the same
        // stroke is drawn twice, which is harmless when setting pixels.
        for (int i = 0; i <= r; ++i)
            for (int j = 0; j <= r; ++j)
                if (4 * (i * i + j * j) < d && 4 * ((i + 1) * (i + 1) + (j + 1) * (j + 1)) >= d)
                    for (int sy : {1, -1})
                        for (int sx : {1, -1})
                            b.line(x0 + sx * j, y0 + sy * i, x1 + sx * j, y1 + sy * i, 1);
    };
    // A fixed seed repeats the same 1000 lines on each run, so a reported case number can be
    // reproduced.
    unsigned seed = 7;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1103515245 + 12345;
        // The low bits of such a generator repeat quickly, so they are shifted out. Both lo and hi
        // can come up.
        return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo + 1));
    };
    for (int i = 0; i < 1000; ++i) {
        // Separate declarators are evaluated left to right; as arguments of one call their order
        // would be unspecified and the cases could differ between compilers.
        int x0 = next(-40, 60), y0 = next(-40, 50), x1 = next(-40, 60), y1 = next(-40, 50);
        int thickness = next(-4, 40);
        MonoBitmap want(23, 13), got(23, 13);
        reference(want, x0, y0, x1, y1, thickness);
        got.thickLine(x0, y0, x1, y1, 1, thickness);
        EXPECT_EQ(art(got), art(want)) << "case " << i << ": " << x0 << "," << y0 << " " << x1 << "," << y1
                                       << " thickness " << thickness;
    }
}

TEST(MonoBitmap, Blits)
{
    const MonoBitmap source = art("#.#|.##");
    struct Case {
        int x, y, sx, sy, w, h, op;
        const char* want; // on a 5 x 3 bitmap that starts as "..###|..###|....."
    };
    // Operations 0 to 3 are copy, or, xor and and; 4 to 7 are the same with the source inverted.
    // For operation 5 at (0, 1), row 0 of the source turns into ".#." and joins "..#" to give
    // ".##". Clipping on one side moves the other along: at (-1, -1) only source pixels (1, 1) and
    // (2, 1) land, at x 0 and 1 of row 0.
    const Case cases[] = {
        {0, 0, 0, 0, 3, 2, 0, "#.###|.####|....."},
        {2, 0, 0, 0, 3, 2, 0, "..#.#|...##|....."},
        {2, 0, 0, 0, 3, 2, 1, "..###|..###|....."},
        {2, 0, 0, 0, 3, 2, 2, "...#.|..#..|....."},
        {2, 0, 0, 0, 3, 2, 3, "..#.#|...##|....."},
        {2, 0, 0, 0, 3, 2, 4, "...#.|..#..|....."}, // inverted source
        {0, 1, 0, 0, 3, 2, 5, "..###|.####|#...."},
        {2, 0, 0, 0, 3, 2, 6, "..#.#|...##|....."},
        {2, 0, 0, 0, 3, 2, 7, "...#.|..#..|....."},
        {0, 0, 0, 0, 3, 2, 8, "..###|..###|....."}, // no such operation
        {-1, -1, 0, 0, 3, 2, 0, "#####|..###|....."},
        {4, 2, 0, 0, 3, 2, 0, "..###|..###|....#"},
        {5, 0, 0, 0, 3, 2, 0, "..###|..###|....."},
        {0, 3, 0, 0, 3, 2, 0, "..###|..###|....."},
        {0, 0, 0, 0, -3, 2, 0, "..###|..###|....."},
        {0, 0, 1, 1, 5, 5, 0, "#####|..###|....."}, // source rectangle clipped to the source
        {0, 0, -2, 0, 3, 1, 0, "..###|..###|....."},
        {INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX, 0, "..###|..###|....."},
        {INT_MIN, 0, 0, 0, INT_MAX, 2, 0, "..###|..###|....."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap b = art("..###|..###|.....");
        const Case& c = cases[i];
        b.blit(c.x, c.y, source, c.sx, c.sy, c.w, c.h, c.op);
        EXPECT_EQ(art(b), c.want) << "case " << i;
    }
}

TEST(MonoBitmap, SelfBlitIsThroughACopy)
{
    MonoBitmap b(21, 9);
    // None of the moves below maps this pattern onto itself, since each shifts the sum by a
    // nonzero amount modulo 5; a blit that did nothing would therefore show.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.setPixel(x, y, (x * 7 + y * 3) % 5 < 2);
    // Source and target overlap in both directions, so neither a forward nor a backward pass alone
    // would do. The last move also runs over the top and right edges.
    const int moves[][2] = {{2, 1}, {-2, -1}, {3, 0}, {-3, 0}, {0, 2}, {9, -4}};
    for (size_t i = 0; i < std::size(moves); ++i) {
        for (int op = 0; op < 8; ++op) {
            MonoBitmap self = b;
            MonoBitmap viaCopy = b;
            const MonoBitmap copy = b;
            self.blit(4 + moves[i][0], 3 + moves[i][1], self, 4, 3, 14, 5, op);
            viaCopy.blit(4 + moves[i][0], 3 + moves[i][1], copy, 4, 3, 14, 5, op);
            EXPECT_EQ(art(self), art(viaCopy)) << "case " << i << " op " << op;
        }
    }
}

TEST(MonoBitmap, BlitRows)
{
    // The 0xFF bytes lie beyond the four pixels of each row, so a wrong stride would bring in
    // solid ink.
    const unsigned char rows[] = {0xA0, 0xFF, 0x50, 0xFF}; // stride 2: "#.#." and ".#.#"
    MonoBitmap b(6, 2);
    b.blitRows(1, 0, rows, 0, 0, 4, 2, 2, 0);
    EXPECT_EQ(art(b), ".#.#..|..#.#.");
    // Source row 1 from x 1 is "#.#"; xor with the ".#." already there gives "###".
    b.blitRows(0, 0, rows, 1, 1, 3, 1, 2, 2);
    EXPECT_EQ(art(b), "####..|..#.#.");
    b.blitRows(0, 0, rows, 0, 0, 8, 1, 2, 9);
    EXPECT_EQ(art(b), "####..|..#.#.");
    // a source position that moves past the largest bit number is left out
    b.blitRows(-5, 0, rows, INT_MAX - 2, 0, 10, 1, 2, 0);
    EXPECT_EQ(art(b), "####..|..#.#.");
}

TEST(MonoBitmap, Rotations)
{
    // A single pixel in the top right corner tells the directions apart: left takes it to the top
    // left, right to the bottom right.
    MonoBitmap b(3, 2);
    b.setPixel(2, 0, 1);
    MonoBitmap left = b;
    left.rotateLeft();
    EXPECT_EQ(art(left), "#.|..|..");
    MonoBitmap right = b;
    right.rotateRight();
    EXPECT_EQ(art(right), "..|..|.#");

    MonoBitmap padded(3, 2);
    padded.fill(1); // padding bits set: the rotation must not carry them over
    padded.rotateRight();
    EXPECT_EQ(padded.bits, std::vector<unsigned char>(3, 0xC0));
}

TEST(MonoBitmap, Resize)
{
    struct Case {
        int w, h;
        const char* want;
    };
    const Case cases[] = {
        {3, 2, "#.#|.##"}, {5, 3, "#.#..|.##..|....."}, {2, 1, "#."}, {1, 3, "#|.|."}, {0, 0, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap b = art("#.#|.##");
        b.resize(cases[i].w, cases[i].h);
        EXPECT_EQ(art(b), cases[i].want) << "case " << i;
    }
    // Columns 10 and 11 hold ink and turn into padding while the row stays two bytes long, so
    // resize has to clear them.
    MonoBitmap full(12, 2);
    full.fill(1);
    full.resize(10, 2);
    EXPECT_EQ(full.bits, (std::vector<unsigned char>{0xFF, 0xC0, 0xFF, 0xC0})); // padding clear
}

TEST(MonoBitmap, BitRuns)
{
    struct Case {
        int x, n;
        std::vector<unsigned char> set; // three bytes after setBits on zeros
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0}},       {0, 24, {0xFF, 0xFF, 0xFF}}, {3, 2, {0x18, 0, 0}},
        {6, 4, {0x03, 0xC0, 0}}, {7, 10, {0x01, 0xFF, 0x80}}, {8, 8, {0, 0xFF, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<unsigned char> row(3, 0);
        MonoBitmap::setBits(row.data(), cases[i].x, cases[i].n);
        EXPECT_EQ(row, cases[i].set) << "case " << i;
        // Inverting the same run gives zeros again only if both calls touch exactly the same bits.
        MonoBitmap::invertBits(row.data(), cases[i].x, cases[i].n);
        EXPECT_EQ(row, std::vector<unsigned char>(3, 0)) << "case " << i;
        row.assign(3, 0xFF);
        MonoBitmap::clearBits(row.data(), cases[i].x, cases[i].n);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(row[b], 0xFF ^ cases[i].set[b]) << "case " << i;
    }

    // overlapping runs in one row read the source before writing
    std::vector<unsigned char> row = {0xF0, 0x0F, 0x00};
    // In half bytes the row is F 0 0 F 0 0. The first four move one place right, giving F F 0 0 F
    // 0; writing before reading would spread the first F along the row.
    MonoBitmap::copyBits(row.data(), 4, row.data(), 0, 16, false);
    EXPECT_EQ(row, (std::vector<unsigned char>{0xFF, 0x00, 0xF0}));
    // The source half bytes F 0 0 F are inverted to 0 F F 0 and combined with F F 0 0, giving F 0
    // F 0; the last byte is not touched.
    MonoBitmap::xorBits(row.data(), 0, row.data(), 4, 16, true);
    EXPECT_EQ(row, (std::vector<unsigned char>{0xF0, 0xF0, 0xF0}));
}

} // namespace
