/*
 * Checks a pixel buffer of one to four bytes per pixel by running an operation on a tiny image and
 * comparing the result. Multi-byte formats are compared as raw bytes; one-byte images are turned
 * into digit strings such as "1230|4560|0000", with a bar between rows, so that clipping can be
 * read off directly. The later tests cover buffers that hold no bytes and sizes that cannot be
 * allocated, which must end up as empty buffers that still accept drawing calls.
 */
#include "common/image/pixel_buffer.h"
#include "common/image/rgba.h"

#include <gtest/gtest.h>

#include <vector>

using qorhtml::PixelBuffer;
using qorhtml::RGBA;

namespace {

using Bytes = std::vector<unsigned char>;

// Four different channel values, so a swapped or missing channel changes the expected bytes.
const std::uint32_t kColour = RGBA{10, 20, 30, 40}.packed();

// A packed colour is stored as green, green and alpha, RGB, or RGBA for one to four bytes per
// pixel. With five, the 2 x 1 buffer still gets its 10 bytes, but they stay zero.
TEST(PixelBuffer, ColourBytesPerFormat)
{
    struct Case {
        unsigned bytesPerPixel;
        Bytes want; // two pixels
    };
    const Case cases[] = {
        {1, {20, 20}}, // the green byte, not a luminance
        {2, {20, 40, 20, 40}}, {3, {10, 20, 30, 10, 20, 30}}, {4, {10, 20, 30, 40, 10, 20, 30, 40}},
        {5, Bytes(10, 0)}, // no such format: nothing written
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PixelBuffer p(2, 1, cases[i].bytesPerPixel, kColour);
        EXPECT_EQ(p.data, cases[i].want) << "case " << i;
    }
}

// Gray is (r + 2g + b + 2) >> 2, so 40, 80, 120 gives 322 >> 2 = 80. Alpha survives from 2 to 4
// bytes and from 4 to 4, but going from RGBA to gray with alpha writes 255 even though the source
// alpha is 0.
TEST(PixelBuffer, ConvertRow)
{
    // source pixels: gray 100; gray 100 alpha 7; RGB 40,80,120; RGBA 40,80,120,0
    const Bytes sources[5] = {{}, {100}, {100, 7}, {40, 80, 120}, {40, 80, 120, 0}};
    struct Case {
        unsigned from, to;
        Bytes want;
    };
    const Case cases[] = {
        {1, 1, {100}},        {1, 2, {100, 255}},   {1, 3, {100, 100, 100}}, {1, 4, {100, 100, 100, 255}},
        {2, 1, {100}},        {2, 2, {100, 7}},     {2, 3, {100, 100, 100}}, {2, 4, {100, 100, 100, 7}},
        {3, 1, {80}},         {3, 2, {80, 255}},    {3, 3, {40, 80, 120}},   {3, 4, {40, 80, 120, 255}},
        {4, 1, {80}},         {4, 2, {80, 255}},    {4, 3, {40, 80, 120}},   {4, 4, {40, 80, 120, 0}},
        {0, 4, {1, 1, 1, 1}}, {4, 9, {1, 1, 1, 1}}, // unknown formats convert nothing
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Prefilled with ones so that a conversion which must write nothing can be told from one
        // that writes zeros.
        Bytes out(c.want.size(), 1);
        // Formats outside 1 to 4 have no sample row, and a lookup with 9 would run past the array,
        // so they get four zero bytes instead.
        Bytes in = c.from >= 1 && c.from <= 4 ? sources[c.from] : Bytes(4, 0);
        PixelBuffer::convertRow(out.data(), c.to, in.data(), c.from, 1);
        EXPECT_EQ(out, c.want) << "case " << i;
    }
    // the gray formula rounds down: (1 + 2*2 + 2) >> 2 = 1
    Bytes out(2);
    // Two pixels in one call also check the stepping: three bytes on in the source, one in the
    // output. The second pixel gives (3 + 6 + 3 + 2) >> 2 = 3.
    const Bytes in = {1, 2, 2, 3, 3, 3};
    PixelBuffer::convertRow(out.data(), 1, in.data(), 3, 2);
    EXPECT_EQ(out, (Bytes{1, 3}));
}

// A 4 x 3 gray buffer as rows of digits, for short expectations.
std::string rows(const PixelBuffer& p)
{
    // Reads the first byte of a pixel, which must be 0 to 9 to come out as a digit.
    std::string out;
    for (unsigned y = 0; y < p.height; ++y) {
        if (y)
            out += '|';
        for (unsigned x = 0; x < p.width; ++x)
            out += static_cast<char>('0' + p.pixel(x, y)[0]);
    }
    return out;
}

// One-byte buffers take their value from the green channel, so v goes there and is stored
// unchanged.
std::uint32_t gray(unsigned char v)
{
    return RGBA{0, v, 0, 0}.packed();
}

// A rectangle at (-1, -1) of size 2 x 2 covers columns and rows -1 and 0, leaving just the corner
// pixel. The sizes of 0xFFFFFFFF would be -1 as a signed int, and added to x = 0x7FFFFFFF they
// pass 32 bits, so the clipping has to cope with both.
TEST(PixelBuffer, FillRectClips)
{
    struct Case {
        int x, y;
        unsigned w, h;
        const char* want;
    };
    const Case cases[] = {
        {1, 1, 2, 1, "0000|0110|0000"},
        {-1, -1, 2, 2, "1000|0000|0000"},
        {3, 2, 5, 5, "0000|0000|0001"},
        {4, 0, 1, 1, "0000|0000|0000"},
        {-9, 0, 5, 3, "0000|0000|0000"},
        {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, "1111|1111|1111"},
        {0x7FFFFFFF, 0, 0xFFFFFFFF, 1, "0000|0000|0000"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PixelBuffer p(4, 3, 1, gray(0));
        p.fillRect(gray(1), cases[i].x, cases[i].y, cases[i].w, cases[i].h);
        EXPECT_EQ(rows(p), cases[i].want) << "case " << i;
    }
}

TEST(PixelBuffer, BlitClipsToBothBuffers)
{
    PixelBuffer source(3, 2, 1, gray(0));
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            source.pixel(x, y)[0] = static_cast<unsigned char>(1 + x + 3 * y); // "123|456"
    struct Case {
        int x, y;
        const char* want;
    };
    // At (-1, -1) the first row and column of the source fall outside, which puts "56" in the
    // corner. The last position is the smallest int, whose negation does not fit in an int.
    const Case cases[] = {
        {0, 0, "1230|4560|0000"},
        {1, 1, "0000|0123|0456"},
        {2, 2, "0000|0000|0012"},
        {-1, -1, "5600|0000|0000"},
        {4, 0, "0000|0000|0000"},
        {0, -2, "0000|0000|0000"},
        {-2147483647 - 1, 0, "0000|0000|0000"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PixelBuffer p(4, 3, 1, gray(0));
        p.blit(source, cases[i].x, cases[i].y);
        EXPECT_EQ(rows(p), cases[i].want) << "case " << i;
    }
    // The source and target overlap here. Copying rows top down in place would read row 1 after it
    // had become 412 and end with 041; the expected 045 needs the row as it was before the call.
    PixelBuffer self(3, 3, 1, gray(0));
    self.blit(source, 0, 0);
    self.blit(self, 1, 1);
    EXPECT_EQ(rows(self), "123|412|045");
}

// Blitting replaces pixels without blending: the frame has alpha 0, yet its colour lands in the
// canvas. The neighbouring pixel must keep its bytes.
TEST(PixelBuffer, BlitConvertsFormats)
{
    PixelBuffer frame(1, 1, 4, RGBA{40, 80, 120, 0}.packed());
    PixelBuffer canvas(2, 1, 3, RGBA{1, 2, 3, 4}.packed());
    canvas.blit(frame, 1, 0);
    EXPECT_EQ(canvas.data, (Bytes{1, 2, 3, 40, 80, 120}));
    PixelBuffer grayAlpha(2, 1, 2, 0);
    grayAlpha.blit(frame, 0, 0);
    EXPECT_EQ(grayAlpha.data, (Bytes{80, 255, 0, 0}));
}

// Resizing keeps the upper left part that both sizes share and fills the rest with the given
// colour. The start image is "11|12", so 3 x 1 gives "110".
TEST(PixelBuffer, ResizeAndSubRectangle)
{
    PixelBuffer p(2, 2, 1, gray(1));
    p.pixel(1, 1)[0] = 2;
    struct Case {
        unsigned w, h;
        const char* want;
    };
    const Case cases[] = {
        {4, 3, "1100|1200|0000"}, {1, 2, "1|1"}, {2, 3, "11|12|00"}, {3, 1, "110"}, {0, 0, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PixelBuffer q = p;
        q.resize(cases[i].w, cases[i].h, gray(0));
        EXPECT_EQ(q.data.size(), size_t(cases[i].w) * cases[i].h) << "case " << i;
        EXPECT_EQ(rows(q), cases[i].want) << "case " << i;
    }

    PixelBuffer wide(3, 2, 3, RGBA{5, 6, 7, 8}.packed());
    // Rows grow from 9 to 12 bytes, so the old second row has to move. The six bytes read from
    // pixel (2, 1) cover one kept pixel and one filled pixel.
    wide.resize(4, 2, RGBA{1, 2, 3, 4}.packed());
    EXPECT_EQ(Bytes(wide.pixel(2, 1), wide.pixel(2, 1) + 6), (Bytes{5, 6, 7, 1, 2, 3}));

    // This constructor copies a rectangle starting at the given source position and takes over the
    // source's format. From x = 1, the second column lies outside "11|12" and becomes zero, hence
    // "10|20".
    EXPECT_EQ(rows(PixelBuffer(2, 2, p, 1, 0)), "10|20");
    EXPECT_EQ(rows(PixelBuffer(2, 1, p, -1, 1)), "01"); // outside the source: zero
    EXPECT_EQ(PixelBuffer(1, 1, wide, 3, 0).data, (Bytes{1, 2, 3}));
}

TEST(PixelBuffer, BuffersWithoutBytesTakeEveryOperation)
{
    // sizes with a zero side, and the format 0 that has no bytes at all
    struct Case {
        unsigned w, h, bytesPerPixel;
    };
    const Case cases[] = {{0, 0, 1}, {0, 3, 4}, {3, 0, 2}, {2, 2, 0}};
    const PixelBuffer gray2x2(2, 2, 1, gray(1));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        PixelBuffer p(c.w, c.h, c.bytesPerPixel, kColour);
        EXPECT_TRUE(p.data.empty()) << "case " << i;
        p.fillRect(kColour, 0, 0, 3, 3);
        p.blit(gray2x2, 0, 0);
        p.blit(p, 1, 1);
        p.blit(PixelBuffer(c.w, c.h, c.bytesPerPixel, 0), 0, 0);
        EXPECT_TRUE(p.data.empty()) << "case " << i;
        // A rectangle taken from an empty source still has its full size, 4 pixels in the source's
        // format, which is 0 bytes for format 0.
        EXPECT_TRUE(PixelBuffer(2, 2, p, 0, 0).data.size() == 4 * c.bytesPerPixel) << "case " << i;

        // The target must stay untouched. For the 2 x 2 source of format 0 the areas do overlap,
        // so there it is the unknown format that has to prevent any write.
        PixelBuffer target(2, 2, 1, gray(3));
        target.blit(p, 0, 0);
        EXPECT_EQ(rows(target), "33|33") << "case " << i;
    }
    // A run of zero pixels must accept null pointers, both when converting between formats and
    // when the two formats are equal.
    PixelBuffer::fillRun(nullptr, 3, 0, kColour);
    PixelBuffer::convertRow(nullptr, 1, nullptr, 3, 0);
    PixelBuffer::convertRow(nullptr, 2, nullptr, 2, 0);
}

TEST(PixelBuffer, SizeThatCannotExistGivesAnEmptyBuffer)
{
    struct Case {
        unsigned w, h, bytesPerPixel;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 4}, // the byte count overflows 64 bits
        {0xFFFFFFFF, 0xFFFFFFFF, 1}, // fits 64 bits, beyond what a vector can hold
        {0x80000000, 0x80000000, 3}, // likewise, with a valid format
    };
    const PixelBuffer source(2, 2, 1, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PixelBuffer filled(c.w, c.h, c.bytesPerPixel, kColour);
        EXPECT_TRUE(filled.data.empty()) << "case " << i;
        // The sides are reset along with the bytes, so loops over width and height do not index
        // into the empty data. The format is kept.
        EXPECT_EQ(filled.width, 0u) << "case " << i;
        EXPECT_EQ(filled.height, 0u) << "case " << i;
        EXPECT_EQ(filled.bytesPerPixel, c.bytesPerPixel) << "case " << i;

        PixelBuffer resized(2, 2, c.bytesPerPixel, kColour);
        resized.resize(c.w, c.h, kColour);
        EXPECT_TRUE(resized.data.empty()) << "case " << i;
        EXPECT_EQ(resized.width * resized.height, 0u) << "case " << i;
        resized.fillRect(kColour, 0, 0, 5, 5); // an empty buffer takes every operation
        resized.blit(source, 0, 0);
        EXPECT_TRUE(resized.data.empty()) << "case " << i;
    }
    const PixelBuffer part(0xFFFFFFFF, 0xFFFFFFFF, source, 0, 0);
    EXPECT_TRUE(part.data.empty());
    EXPECT_EQ(part.width * part.height, 0u);
}

// On a 32-bit target, w x h alone can pass size_t: it must not wrap into a small buffer.
TEST(PixelBuffer, SizeBeyondA32BitAddressSpaceGivesAnEmptyBuffer)
{
    // Where size_t has 64 bits the size below is valid, and the test would really allocate and
    // fill more than 4 GB.
    if (sizeof(std::size_t) >= 8)
        GTEST_SKIP() << "a 64-bit size_t holds every w x h";
    const PixelBuffer wrapped(0x10000, 0x10001, 1, kColour); // 2^32 + 2^16 bytes, 2^16 after a wrap
    EXPECT_TRUE(wrapped.data.empty());
    EXPECT_EQ(wrapped.width * wrapped.height, 0u);
    PixelBuffer resized(2, 2, 1, kColour);
    resized.resize(0x10000, 0x10001, kColour);
    EXPECT_TRUE(resized.data.empty());
}

} // namespace
