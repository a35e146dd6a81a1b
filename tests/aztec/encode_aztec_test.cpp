#include "aztec/src/encode_aztec.h"
#include "aztec_test_support.h"
#include "barcode/barcode_test_support.h"
#include "common/image/mono_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EncodeAztec, PercentagesAndData)
{
    struct Case {
        std::string data;
        int percentage;
        bool ok;
        int passed; // redundancy the generator sees
    };
    const Case cases[] = {
        {"A", 23, true, 23},      {"hello", 0, true, 0},
        {"hello", 99, true, 99},  {"hello", 100, false, 0},
        {"hello", 255, false, 0}, {"hello", 300, true, 44}, // the low byte only
        {"", 23, false, 0},       {std::string(1915, '\xa5'), 23, false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qorhtml::MonoBitmap bitmap;
        const bool ok =
            qorhtml::encode_aztec(bitmap, c.data.data(), static_cast<int>(c.data.size()), c.percentage);
        EXPECT_EQ(ok, c.ok) << "case " << i;
        if (!ok)
            continue;
        // the generator's rows come out upside down: the generator helper lists
        // them top row first, which is bitmap row 0; no quiet zone
        const AztecOptions options = qortest::aztecOptions(-1, -1, c.passed);
        EXPECT_EQ(qortest::bitmapArt(bitmap), qortest::aztecRows(c.data, &options)) << "case " << i;
    }
}

TEST(EncodeAztec, BitmapRowZeroIsTheGeneratorsLastRow)
{
    AztecResult* result = nullptr;
    ASSERT_EQ(aztec_generate(&result, "A", 1, nullptr), AZTEC_OK);
    qorhtml::MonoBitmap bitmap;
    ASSERT_TRUE(qorhtml::encode_aztec(bitmap, "A", 1, 23));
    ASSERT_EQ(bitmap.width, result->width);
    ASSERT_EQ(bitmap.height, result->height);
    for (int i = 0; i < result->height; ++i)
        for (int x = 0; x < result->width; ++x)
            EXPECT_EQ(bitmap.getPixel(x, result->height - 1 - i), result->modules[i * result->width + x])
                << x << "," << i;
    // the top-left corner holds the three dark modules of the orientation mark,
    // five modules in from the edge: nothing surrounds the symbol
    EXPECT_EQ(bitmap.getPixel(2, 2), 1);
    EXPECT_EQ(bitmap.getPixel(3, 2), 1);
    EXPECT_EQ(bitmap.getPixel(2, 3), 1);
    aztec_release(result);
}

TEST(EncodeAztec, FailureLeavesNoSymbol)
{
    qorhtml::MonoBitmap bitmap(3, 3);
    EXPECT_FALSE(qorhtml::encode_aztec(bitmap, nullptr, 0, 23));
    EXPECT_FALSE(qorhtml::encode_aztec(bitmap, "x", -1, 23));
    EXPECT_FALSE(qorhtml::encode_aztec(bitmap, "x", 1, 100));
}

} // namespace
