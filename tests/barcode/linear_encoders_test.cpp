// The one-dimensional encoders: symbols as ASCII art (module rows checked against
// zint by hand once and, for many more inputs, by the zint oracle test), lengths,
// refused data and the check digits that are drawn as given.
#include "barcode_test_support.h"

#include "barcode/ean_upc.h"
#include "barcode/interleaved_2of5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Encoder = bool (*)(qorhtml::MonoBitmap&, const char*);

struct Case {
    const char* name;
    Encoder encoder;
    const char* data;
    const char* art; // nullptr: the encoder refuses the data
};

TEST(LinearEncoders, SymbolsAsAsciiArt)
{
    // clang-format off
    const Case cases[] = {
        {"ean-13", qorhtml::encode_ean13, "4006381333931",
         "#.#...##.#.#..###.#.####.####.#...#..#.##..##.#.#.#....#.#....#.#....#.###.#..#....#.##..##.#.#"},
        // a wrong check digit is drawn as given: only the last digit differs
        {"ean-13 check", qorhtml::encode_ean13, "4006381333930",
         "#.#...##.#.#..###.#.####.####.#...#..#.##..##.#.#.#....#.#....#.#....#.###.#..#....#.###..#.#.#"},
        {"ean-8", qorhtml::encode_ean8, "12345670",
         "#.#..##..#..#..##.####.#.#...##.#.#.#..###.#.#....#...#..###..#.#.#"},
        {"upc-a", qorhtml::encode_upca, "012345678905",
         "#.#...##.#..##..#..#..##.####.#.#...##.##...#.#.#.#.#....#...#..#..#...###.#..###..#.#..###.#.#"},
        // number system 0, check digit 5: the parity is GLLGGL, the two digits are not drawn
        {"upc-e", qorhtml::encode_upce, "01234565",
         "#.#.##..##..#..##.####.#..###.#.###..#.#.####.#.#.#"},
        // number system 1 takes the complement of the parity
        {"upc-e 1", qorhtml::encode_upce, "11234562",
         "#.#..##..#..#..##.#....#..###.#.##...#....#.#.#.#.#"},
        {"inter-2/5", qorhtml::encode_interleaved_2of5, "0123",
         "#.#.#...#.###.###.#...#...###...#.#.###.###.#"},
        // an odd count gets a leading 0
        {"inter-2/5 odd", qorhtml::encode_interleaved_2of5, "123",
         "#.#.#...#.###.###.#...#...###...#.#.###.###.#"},
        // start and stop alone
        {"inter-2/5 empty", qorhtml::encode_interleaved_2of5, "", "#.#.###.#"},
        {"ean-13 short", qorhtml::encode_ean13, "400638133393", nullptr},
        {"ean-13 long", qorhtml::encode_ean13, "40063813339310", nullptr},
        {"ean-13 letter", qorhtml::encode_ean13, "400638133393X", nullptr},
        {"ean-8 short", qorhtml::encode_ean8, "1234567", nullptr},
        {"upc-a long", qorhtml::encode_upca, "0123456789050", nullptr},
        {"upc-e system 2", qorhtml::encode_upce, "21234565", nullptr},
        {"upc-e letter", qorhtml::encode_upce, "0123456a", nullptr},
        {"inter-2/5 letter", qorhtml::encode_interleaved_2of5, "12a4", nullptr},
        {"inter-2/5 high byte", qorhtml::encode_interleaved_2of5, "12\xff" "4", nullptr},
        {"inter-2/5 colon", qorhtml::encode_interleaved_2of5, "1:", nullptr},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qorhtml::MonoBitmap bitmap;
        const bool ok = c.encoder(bitmap, c.data);
        ASSERT_EQ(ok, c.art != nullptr) << "case " << i << " " << c.name;
        if (!ok)
            continue;
        EXPECT_EQ(qortest::bitmapArt(bitmap), std::vector<std::string>{c.art})
            << "case " << i << " " << c.name;
    }
}

TEST(LinearEncoders, Widths)
{
    struct WidthCase {
        Encoder encoder;
        std::string data;
        int width;
    };
    const WidthCase cases[] = {
        {qorhtml::encode_ean13, "4006381333931", 95},
        {qorhtml::encode_ean8, "96385074", 67},
        {qorhtml::encode_upca, "036000291452", 95},
        {qorhtml::encode_upce, "04252614", 51},
        {qorhtml::encode_interleaved_2of5, "1", 27},
        {qorhtml::encode_interleaved_2of5, "12", 27},
        {qorhtml::encode_interleaved_2of5, std::string(100, '7'), 909},
        // the widest symbol allowed (8192 modules at most); an odd count is padded first
        {qorhtml::encode_interleaved_2of5, std::string(908, '1'), 8181},
        {qorhtml::encode_interleaved_2of5, std::string(909, '1'), -1},
        {qorhtml::encode_interleaved_2of5, std::string(910, '1'), -1},
        {qorhtml::encode_interleaved_2of5, std::string(1000000, '1'), -1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::MonoBitmap bitmap;
        const bool ok = cases[i].encoder(bitmap, cases[i].data.c_str());
        EXPECT_EQ(ok, cases[i].width > 0) << "case " << i;
        if (ok) {
            EXPECT_EQ(bitmap.width, cases[i].width) << "case " << i;
            EXPECT_EQ(bitmap.height, 1) << "case " << i;
        }
    }
}

// A NUL ends the data of the one-dimensional encoders.
TEST(LinearEncoders, NulEndsTheData)
{
    const std::string data("4006381333931\0"
                           "99",
                           16);
    qorhtml::MonoBitmap bitmap;
    EXPECT_TRUE(qorhtml::encode_ean13(bitmap, data.c_str()));
    const std::string odd("12\0"
                          "3",
                          4);
    EXPECT_TRUE(qorhtml::encode_interleaved_2of5(bitmap, odd.c_str()));
    EXPECT_EQ(bitmap.width, 27);
}

// Every byte value: the digit-only encoders accept exactly the ten digits and
// never read outside their tables (the sanitizers watch the reads).
TEST(LinearEncoders, EveryByteValue)
{
    for (int b = 1; b < 256; ++b) {
        const bool digit = b >= '0' && b <= '9';
        std::string ean(13, '5');
        ean[0] = static_cast<char>(b);
        std::string upce = "0123456" + std::string(1, static_cast<char>(b));
        std::string i25 = "1" + std::string(1, static_cast<char>(b));
        qorhtml::MonoBitmap bitmap;
        EXPECT_EQ(qorhtml::encode_ean13(bitmap, ean.c_str()), digit) << "byte " << b;
        EXPECT_EQ(qorhtml::encode_upce(bitmap, upce.c_str()), digit) << "byte " << b;
        EXPECT_EQ(qorhtml::encode_interleaved_2of5(bitmap, i25.c_str()), digit) << "byte " << b;
    }
}

} // namespace
