/*
 * Checks the BMP decoder by building small files in memory, decoding them and comparing pixels.
 * The Bmp struct holds the header fields and file() lays them out as bytes, so a test can change a
 * few fields and see one rule at work. decode() hands the bytes to readBMP(), which fills the
 * image and can report an alpha mask. The tests go from header limits through row order, palettes
 * and bit fields to run-length streams.
 */
#include "common/image/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using qorhtml::matrix;
using qorhtml::RGBA;

namespace {

// Appends the low bytes of v, lowest first, and drops the rest: 40 in 4 bytes is 28 00 00 00 in
// hex. Callers pass signed sizes through uint32_t, so a negative height keeps its 32-bit pattern.
void le(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(v >> (8 * i));
}

// A BMP file built field by field; `extra` follows the info header (masks, palette).
struct Bmp {
    uint32_t header = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint32_t planes = 1;
    uint32_t bits = 24;
    uint32_t compression = 0;
    // 0 asks for the full palette of the depth: with 1 bit that is two entries of 4 bytes, as
    // HeaderChecks expects when it refuses data starting one byte earlier.
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    std::string extra;
    std::string pixels;
    int64_t offsetShift = 0; // added to the honest pixel data offset
    size_t cut = 0;          // bytes dropped from the end of the file

    std::string file() const
    {
        std::string info;
        le(info, header, 4);
        // The 12-byte header stores width and height in 2 bytes each and has no compression or
        // colour count.
        if (header == 12) {
            le(info, uint32_t(width), 2);
            le(info, uint32_t(height), 2);
        } else {
            le(info, uint32_t(width), 4);
            le(info, uint32_t(height), 4);
        }
        le(info, planes, 2);
        le(info, bits, 2);
        if (header >= 40) {
            le(info, compression, 4);
            le(info, pixels.size(), 4);
            le(info, 0, 8);
            le(info, coloursUsed, 4);
            le(info, 0, 4);
        }
        // The three colour masks need a header of at least 52 bytes and the fourth, for alpha, one
        // of 56, since i == 3 adds 4 to the limit. With a 40-byte header a test puts the masks in
        // extra instead.
        for (int i = 0; i < 4 && header >= 52u + 4 * (i == 3); ++i)
            le(info, masks[i], 4);
        // Pads or cuts the header to its declared length, so palette and pixels follow where that
        // length says: a 116-byte header gets 60 zero bytes after the 56 written.
        info.resize(header, '\0');
        std::string out = "BM";
        // The sum is signed and 64 bits wide so that a shift of -1 works. A 40-byte header with 8
        // bytes of palette gives 14 + 40 + 8 = 62.
        const uint64_t offset = uint64_t(int64_t(14 + info.size() + extra.size()) + offsetShift);
        le(out, offset + pixels.size(), 4);
        le(out, 0, 4);
        le(out, offset, 4);
        const std::string whole = out + info + extra + pixels;
        // The header still tells the full size when bytes are cut, and min() keeps the length from
        // wrapping below zero.
        return whole.substr(0, whole.size() - std::min(cut, whole.size()));
    }
};

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

bool decode(const std::string& file, matrix<RGBA>& image, bool* alpha = nullptr)
{
    return qorhtml::readBMP(image, file.data(), int32_t(file.size()), alpha);
}

const RGBA kClear{0, 0, 0, 0};
const RGBA kBlack{0, 0, 0, 255};
const RGBA kWhite{255, 255, 255, 255};

TEST(ReadBMP, HeaderChecks)
{
    struct Case {
        const char* what;
        Bmp bmp;
        bool ok;
    };
    // Starts from a good 1-bit file with a two-entry palette, makes one change, then adds pixel
    // data to suit it, so that an oversized image is refused for its size and not for missing
    // rows.
    auto with = [](auto change) {
        Bmp b;
        b.bits = 1;
        b.extra = std::string(8, '\0');
        change(b);
        // Widened before negating, because the negative of INT32_MIN doesn't fit in 32 bits.
        const int64_t rows = b.height < 0 ? -int64_t(b.height) : b.height;
        // Rows fill whole 4-byte units: 4097 pixels of 1 bit take (4097 + 31) / 32 * 4 = 516
        // bytes. The bound of 5000 lets the 4097 cases have full data and keeps the INT32_MIN
        // height from asking for gigabytes.
        if (b.width > 0 && b.width <= 5000 && rows <= 5000)
            b.pixels.resize(size_t((b.bits * uint32_t(b.width) + 31) / 32 * 4 * rows));
        return b;
    };
    // The plain file is 66 bytes, 62 of them before the data. A shift of -1 therefore points into
    // the palette, a shift of 4 to the very end of the file, and a cut of 1 leaves three of the
    // row's four bytes.
    const Case cases[] = {
        {"plain", with([](Bmp&) {}), true},
        {"width 4096, height -4096", with([](Bmp& b) {
             b.width = 4096;
             b.height = -4096;
         }),
         true},
        {"width 4097", with([](Bmp& b) { b.width = 4097; }), false},
        {"height 4097", with([](Bmp& b) { b.height = 4097; }), false},
        {"height -4097", with([](Bmp& b) { b.height = -4097; }), false},
        {"height INT32_MIN", with([](Bmp& b) { b.height = INT32_MIN; }), false},
        {"width 0", with([](Bmp& b) { b.width = 0; }), false},
        {"width -1", with([](Bmp& b) { b.width = -1; }), false},
        {"height 0", with([](Bmp& b) { b.height = 0; }), false},
        {"planes 2", with([](Bmp& b) { b.planes = 2; }), false},
        {"depth 0", with([](Bmp& b) { b.bits = 0; }), false},
        {"depth 3", with([](Bmp& b) { b.bits = 3; }), false},
        {"header 37", with([](Bmp& b) { b.header = 37; }), false},
        {"header 64", with([](Bmp& b) { b.header = 64; }), false},
        {"header 11", with([](Bmp& b) { b.header = 11; }), false},
        {"header 125", with([](Bmp& b) { b.header = 125; }), false},
        {"header 116", with([](Bmp& b) { b.header = 116; }), true},
        {"24 bits, RLE8", with([](Bmp& b) {
             b.bits = 24;
             b.extra.clear();
             b.compression = 1;
         }),
         false},
        {"1 bit, compression 5", with([](Bmp& b) { b.compression = 5; }), true},
        {"data inside the palette", with([](Bmp& b) { b.offsetShift = -1; }), false},
        {"data beyond the file", with([](Bmp& b) { b.offsetShift = 4; }), false},
        {"data offset 4 GB", with([](Bmp& b) { b.offsetShift = 0xFFFFFF00; }), false},
        {"file ends in the row", with([](Bmp& b) { b.cut = 1; }), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        matrix<RGBA> image(3, 3);
        EXPECT_EQ(decode(cases[i].bmp.file(), image), cases[i].ok) << "case " << i << ": " << cases[i].what;
        if (!cases[i].ok && image.empty())
            continue;
        if (cases[i].ok) {
            EXPECT_EQ(int64_t(image.width()), cases[i].bmp.width) << "case " << i;
        }
    }
}

TEST(ReadBMP, EmptiesTheImageAndRefusesBadStarts)
{
    matrix<RGBA> image(2, 2);
    EXPECT_FALSE(qorhtml::readBMP(image, "no-such-file.bmp", nullptr));
    EXPECT_TRUE(image.empty());
    image = matrix<RGBA>(2, 2);
    EXPECT_FALSE(qorhtml::readBMP(image, "BM", -5, nullptr));
    EXPECT_TRUE(image.empty());
    // No bytes, half a signature, a wrong signature on a longer buffer, and a well-formed start
    // cut at 20 bytes, inside the info header.
    for (const std::string& s : {std::string(), std::string("B"), std::string("BN") + std::string(60, '\0'),
                                 Bmp().file().substr(0, 20)})
        EXPECT_FALSE(decode(s, image)) << s.size();
}

TEST(ReadBMP, TopDownAndBottomUp)
{
    Bmp b;
    b.width = 1;
    b.height = 2;
    // Pixels of 24 bits are stored blue, green, red, so 0, 0, 255 is red. The fourth byte pads the
    // row to a multiple of 4.
    b.pixels = bytes({0, 0, 255, 0, 0, 255, 0, 0}); // first row red, second green
    matrix<RGBA> image;
    ASSERT_TRUE(decode(b.file(), image));
    EXPECT_EQ(image.at(0, 1), (RGBA{255, 0, 0, 255})); // bottom-up: the first row is the last
    EXPECT_EQ(image.at(0, 0), (RGBA{0, 255, 0, 255}));
    // A negative height means top-down rows, so the same bytes now put red at the top.
    b.height = -2;
    ASSERT_TRUE(decode(b.file(), image));
    EXPECT_EQ(image.at(0, 0), (RGBA{255, 0, 0, 255}));

    // the largest image, top-down: its first file row is row 0
    Bmp big;
    big.bits = 1;
    big.width = 4096;
    big.height = -4096;
    big.extra = bytes({0, 0, 0, 0, 255, 255, 255, 0});
    big.pixels.assign(512 * 4096, '\0');
    // The top bit of the first byte is the leftmost pixel, so only pixel (0, 0) gets palette entry
    // 1, white. A row takes 4096 / 8 = 512 bytes.
    big.pixels[0] = char(0x80);
    ASSERT_TRUE(decode(big.file(), image));
    EXPECT_EQ(image.at(0, 0), kWhite);
    EXPECT_EQ(image.at(1, 0), kBlack);
    EXPECT_EQ(image.at(0, 4095), kBlack);
}

TEST(ReadBMP, CoreHeaderWithThreeBytePalette)
{
    Bmp b;
    b.header = 12;
    b.bits = 1;
    b.width = 2;
    b.height = 2;
    // Entries are 3 bytes apart after a 12-byte header, so entry 1 starts at the 40; steps of 4
    // would start it at the 50.
    b.extra = bytes({10, 20, 30, 40, 50, 60});        // (b, g, r) x 2
    b.pixels = bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0}); // bottom row: 0 1; top row: 1 0
    matrix<RGBA> image;
    ASSERT_TRUE(decode(b.file(), image));
    EXPECT_EQ(image.at(0, 1), (RGBA{30, 20, 10, 255}));
    EXPECT_EQ(image.at(1, 1), (RGBA{60, 50, 40, 255}));
    EXPECT_EQ(image.at(0, 0), (RGBA{60, 50, 40, 255}));
}

TEST(ReadBMP, PaletteDepths)
{
    // 2 bits: the leftmost pixel in the top two bits; index 3 is beyond the 3 entries
    Bmp b;
    b.bits = 2;
    b.width = 4;
    b.coloursUsed = 3;
    b.extra = bytes({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0});
    b.pixels = bytes({0x1B, 0, 0, 0}); // 00 01 10 11
    matrix<RGBA> image;
    // Starts true so that the check below shows the decoder setting it to false.
    bool alpha = true;
    ASSERT_TRUE(decode(b.file(), image, &alpha));
    EXPECT_FALSE(alpha);
    const RGBA want[4] = {{3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}, kBlack};
    for (unsigned x = 0; x < 4; ++x)
        EXPECT_EQ(image.at(x, 0), want[x]) << x;

    // colours used above 256 reads 256 entries
    Bmp c;
    c.bits = 8;
    c.coloursUsed = 300;
    // Only 256 entries are present, so reading the 300 asked for would run into the pixel data.
    // Red is the third byte of an entry, and 255 * 4 + 2 is that of the last one.
    c.extra = std::string(256 * 4, '\0');
    c.extra[255 * 4 + 2] = 77;
    c.pixels = bytes({255, 0, 0, 0});
    ASSERT_TRUE(decode(c.file(), image));
    EXPECT_EQ(image.at(0, 0), (RGBA{77, 0, 0, 255}));
}

TEST(ReadBMP, BitFields)
{
    struct Case {
        uint32_t bits, header, compression;
        std::vector<uint32_t> masks; // in the header (52+) or after a 40-byte header
        uint32_t pixel;
        RGBA want;
        bool alpha;
        bool ok;
    };
    // Fields are scaled to 8 bits. In 5 bits 31 becomes 255 and 1 becomes 8; in 6 bits 1 becomes
    // 4; in 4 bits 8 becomes 136. Wider fields keep their top 8 bits, so 0x1234 gives 0x12, and a
    // single set bit gives 128. Compression 3 brings three masks and 6 brings four. Without an
    // alpha mask in use, pixels are opaque.
    const Case cases[] = {
        {16, 40, 0, {}, 0x7FFF, {255, 255, 255, 255}, false, true},
        {16, 40, 0, {}, 0x0400, {8, 0, 0, 255}, false, true},
        {16, 40, 3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, kWhite, false, true},
        {16, 40, 3, {0xF800, 0x07E0, 0x001F}, 0x0820, {8, 4, 0, 255}, false, true},
        {16, 56, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8F00, {255, 0, 0, 136}, true, true},
        {16, 40, 3, {0, 0x07E0, 0x001F}, 0xFFFF, {0, 255, 255, 255}, false, true}, // a zero mask reads 0
        {16, 40, 3, {0x1F0000, 0x07E0, 0x001F}, 0xFFFF, kClear, false, false},     // wider than the pixel
        {16, 40, 6, {0xF800, 0x07E0, 0x001F, 0x10000}, 0xFFFF, kClear, true, false},
        {16, 40, 3, {0xFFFF, 0, 0}, 0x1234, {0x12, 0, 0, 255}, false, true},
        {16, 40, 3, {0x8001, 0, 0}, 0x8001, {0x80, 0, 0, 255}, false, true}, // holes count as width
        {32, 40, 0, {}, 0x80112233, {0x11, 0x22, 0x33, 255}, false, true},
        {32, 40, 3, {0xFF0000, 0xFF00, 0xFF}, 0x80112233, {0x11, 0x22, 0x33, 255}, false, true},
        {32, 56, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80112233, {0x11, 0x22, 0x33, 0x80}, true, true},
        {32, 40, 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0x80112233, {0x33, 0x22, 0x11, 0x80}, true, true},
        {32, 40, 3, {0, 0, 0}, 0xFFFFFFFF, kBlack, false, true},
        {32, 40, 3, {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FFFFFFF, kWhite, false, true},
        {32, 40, 3, {0x1, 0x2, 0x4}, 0x5, {128, 0, 128, 255}, false, true}, // narrow fields stay narrow
        {32, 108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x01020304, {2, 3, 4, 1}, true, true},
        // no bit-field compression: the default masks decode, the flag tells the file's alpha mask
        {32, 56, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80112233, {0x11, 0x22, 0x33, 255}, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Bmp b;
        b.bits = c.bits;
        b.header = c.header;
        b.compression = c.compression;
        for (size_t m = 0; m < c.masks.size(); ++m) {
            if (c.header >= 52)
                b.masks[m] = c.masks[m];
            else
                le(b.extra, c.masks[m], 4);
        }
        le(b.pixels, c.pixel, c.bits / 8);
        // A 16-bit pixel fills 2 bytes, and the row must still be padded to 4.
        b.pixels.resize(4, '\0');
        matrix<RGBA> image;
        // Starts as the opposite of the wanted flag, so a decoder that leaves it untouched fails.
        bool alpha = !c.alpha;
        ASSERT_EQ(decode(b.file(), image, &alpha), c.ok) << "case " << i;
        if (!c.ok)
            continue;
        EXPECT_EQ(image.at(0, 0), c.want)
            << "case " << i << ": " << int(image.at(0, 0).r) << "," << int(image.at(0, 0).g) << ","
            << int(image.at(0, 0).b) << "," << int(image.at(0, 0).a);
        EXPECT_EQ(alpha, c.alpha) << "case " << i;
    }
}

// An 8-bit palette of entries i -> (i, 0, 0) for run-length tests.
std::string redPalette()
{
    std::string p;
    for (int i = 0; i < 256; ++i)
        p += bytes({0, 0, i, 0});
    return p;
}

TEST(ReadBMP, RunLength)
{
    const RGBA r1{1, 0, 0, 255}, r2{2, 0, 0, 255}, r3{3, 0, 0, 255}, r5{5, 0, 0, 255};
    struct Case {
        const char* what;
        uint32_t bits;
        int32_t height;
        std::string stream;
        bool ok;
        std::vector<RGBA> want; // 4 x |height| pixels, row 0 at the top
    };
    const RGBA o = kClear;
    // A pair is a count and an index. A leading 0 starts a command: 0 ends the line, 1 the bitmap,
    // 2 moves by the next two bytes, and 3 or more copies that many indices, padded to an even
    // number of bytes. Pixels no run reaches stay clear. In the wrapping case a move of 5 in a row
    // of 4 lands at x = 1 of the next row. The five nibbles 1 2 3 5 5 take three bytes and one of
    // padding, and the fifth pixel is cut.
    const Case cases[] = {
        {"end of bitmap after the first row",
         8,
         2,
         bytes({4, 1, 0, 0, 0, 1}),
         true,
         {o, o, o, o, r1, r1, r1, r1}},
        {"end of lines", 8, 2, bytes({2, 1, 0, 0, 3, 2, 0, 0}), true, {r2, r2, r2, o, r1, r1, o, o}},
        {"top-down", 8, -2, bytes({2, 1, 0, 0, 3, 2, 0, 1}), true, {r1, r1, o, o, r2, r2, r2, o}},
        {"run past the right edge is cut", 8, 1, bytes({9, 3, 1, 5, 0, 1}), true, {r3, r3, r3, r3}},
        {"delta within the row", 8, 1, bytes({1, 1, 0, 2, 2, 0, 1, 2, 0, 1}), true, {r1, o, o, r2}},
        {"delta wraps into the next row",
         8,
         2,
         bytes({0, 2, 5, 0, 1, 3, 0, 1}),
         true,
         {o, r3, o, o, o, o, o, o}},
        {"delta beyond the last row ends",
         8,
         2,
         bytes({1, 1, 0, 2, 0, 9, 1, 5}),
         true,
         {o, o, o, o, r1, o, o, o}},
        {"stream ends before the last row", 8, 2, bytes({4, 5, 0, 0}), false, {}},
        {"absolute run", 8, 1, bytes({0, 3, 1, 2, 3, 0, 0, 1}), true, {r1, r2, r3, o}},
        {"absolute run wider than the stride", 8, 1, bytes({0, 6, 1, 2, 3, 1, 2, 3}), false, {}},
        {"absolute run cut at the edge",
         4,
         1,
         bytes({0, 5, 0x12, 0x35, 0x50, 0, 0, 1}),
         true,
         {r1, r2, r3, r5}},
        {"RLE4 run alternates nibbles", 4, 1, bytes({3, 0x21, 0, 1}), true, {r2, r1, r2, o}},
        {"short stream", 8, 1, bytes({4}), false, {}},
        {"short absolute run", 8, 1, bytes({0, 4, 1, 2}), false, {}},
        {"short delta", 8, 1, bytes({0, 2, 1}), false, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Bmp b;
        b.bits = c.bits;
        b.width = 4;
        b.height = c.height;
        b.compression = c.bits == 8 ? 1 : 2;
        b.coloursUsed = c.bits == 8 ? 256 : 16;
        // 16 colours take the first 64 bytes and 256 take the whole 1024, so the palette ends
        // exactly where the stream begins.
        b.extra = redPalette().substr(0, b.coloursUsed * 4);
        b.pixels = c.stream;
        matrix<RGBA> image;
        ASSERT_EQ(decode(b.file(), image), c.ok) << "case " << i << ": " << c.what;
        if (!c.ok)
            continue;
        // p runs along rows of 4, so p = 5 is x = 1, y = 1, for bottom-up and top-down files
        // alike.
        for (size_t p = 0; p < c.want.size(); ++p)
            EXPECT_EQ(image.at(unsigned(p % 4), unsigned(p / 4)), c.want[p])
                << "case " << i << ": " << c.what << ", pixel " << p;
    }
}

// Many runs that all pass the right edge of a narrow image cost time in
// proportion to the stream, not to the run lengths.
TEST(ReadBMP, LongStreamOfOverlongRuns)
{
    Bmp b;
    b.bits = 8;
    b.width = 1;
    b.height = 1;
    b.compression = 1;
    b.extra = redPalette();
    // Drawn in full, the runs would be 200000 * 255 = 51 million pixels, while the stream is
    // 400002 bytes. The row is one pixel wide, so a run has at most one pixel to draw.
    for (int i = 0; i < 200000; ++i)
        b.pixels += bytes({255, 7});
    b.pixels += bytes({0, 1});
    matrix<RGBA> image;
    ASSERT_TRUE(decode(b.file(), image));
    EXPECT_EQ(image.at(0, 0), (RGBA{7, 0, 0, 255}));
}

} // namespace
