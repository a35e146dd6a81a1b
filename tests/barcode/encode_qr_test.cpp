// The QR adapter: size with the quiet zone, the level mapping, the two library
// entry points and refused data. That the symbols read back is the zxing oracle's job.
#include "barcode_test_support.h"

#include "barcode/encode_qr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool encode(qorhtml::MonoBitmap& bitmap, const std::string& data, unsigned level)
{
    return qorhtml::encode_qr(bitmap, reinterpret_cast<const unsigned char*>(data.data()),
                              static_cast<unsigned>(data.size()), level);
}

TEST(EncodeQr, HelloAtLevelMIsVersionOneWithAQuietZone)
{
    qorhtml::MonoBitmap bitmap;
    ASSERT_TRUE(encode(bitmap, "hello", 1));
    EXPECT_EQ(bitmap.width, 29);
    EXPECT_EQ(bitmap.height, 29);
    const std::vector<std::string> art = qortest::bitmapArt(bitmap);
    // the top-left finder pattern starts four modules in
    const char* const corner[] = {
        "...........", "...........", "...........", "...........", "....#######", "....#.....#",
        "....#.###.#", "....#.###.#", "....#.###.#", "....#.....#", "....#######", "............",
    };
    for (std::size_t y = 0; y < std::size(corner); ++y)
        EXPECT_EQ(art[y].substr(0, std::string(corner[y]).size()), corner[y]) << "row " << y;
    // the quiet zone is clear all round
    for (int i = 0; i < 29; ++i)
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(bitmap.getPixel(i, d), 0);
            EXPECT_EQ(bitmap.getPixel(i, 28 - d), 0);
            EXPECT_EQ(bitmap.getPixel(d, i), 0);
            EXPECT_EQ(bitmap.getPixel(28 - d, i), 0);
        }
}

TEST(EncodeQr, Sizes)
{
    struct Case {
        std::string data;
        unsigned level;
        int side; // 0: refused
    };
    const Case cases[] = {
        // 17 bytes fill version 1 at L, need version 2 at M and version 3 at H
        {std::string(17, 'x'), 0, 29},
        {std::string(17, 'x'), 1, 33},
        {std::string(17, 'x'), 2, 33},
        {std::string(17, 'x'), 3, 37},
        // any level above 3 counts as M
        {std::string(17, 'x'), 4, 33},
        {std::string(17, 'x'), 1000, 33},
        // digits go in numeric mode: 41 fill version 1 at L
        {std::string(41, '7'), 0, 29},
        {std::string(42, '7'), 0, 33},
        // bytes with a NUL go through the binary entry point
        {std::string("a\0b", 3), 1, 29},
        {std::string(1, '\0'), 3, 29},
        // the largest symbols: 2953 bytes at L, 7089 digits at L
        {std::string(2953, '\x80'), 0, 185},
        {std::string(2954, '\x80'), 0, 0},
        {std::string(7089, '1'), 0, 185},
        {std::string(7090, '1'), 0, 0},
        {std::string(1273, '\xa0'), 3, 185},
        {std::string(1274, '\xa0'), 3, 0},
        // empty data
        {"", 1, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::MonoBitmap bitmap;
        const bool ok = encode(bitmap, cases[i].data, cases[i].level);
        EXPECT_EQ(ok, cases[i].side > 0) << "case " << i;
        if (ok) {
            EXPECT_EQ(bitmap.width, cases[i].side) << "case " << i;
            EXPECT_EQ(bitmap.height, cases[i].side) << "case " << i;
        }
    }
}

TEST(EncodeQr, LevelsAboveThreeDrawLevelM)
{
    qorhtml::MonoBitmap m;
    ASSERT_TRUE(encode(m, "level mapping", 1));
    for (const unsigned level : {4u, 5u, 255u, 0xffffffffu}) {
        qorhtml::MonoBitmap other;
        ASSERT_TRUE(encode(other, "level mapping", level)) << "level " << level;
        EXPECT_EQ(qortest::bitmapArt(other), qortest::bitmapArt(m)) << "level " << level;
    }
    qorhtml::MonoBitmap l;
    ASSERT_TRUE(encode(l, "level mapping", 0));
    EXPECT_NE(qortest::bitmapArt(l), qortest::bitmapArt(m));
}

// The adapter reads exactly `length` bytes: no terminating NUL needed.
TEST(EncodeQr, ReadsOnlyTheGivenLength)
{
    const std::vector<unsigned char> bytes = {'a', 'b', 'c'};
    qorhtml::MonoBitmap bitmap;
    EXPECT_TRUE(qorhtml::encode_qr(bitmap, bytes.data(), 3, 0));
    EXPECT_FALSE(qorhtml::encode_qr(bitmap, nullptr, 0, 0));
}

} // namespace
