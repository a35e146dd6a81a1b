// Code 128: the code sets chosen, the SHIFT pass, the check value, and the bars.
#include "barcode_test_support.h"

#include "barcode/code128.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<int>> codewords(const std::string& data)
{
    return qorhtml::code128_codewords(reinterpret_cast<const unsigned char*>(data.c_str()));
}

TEST(Code128, Codewords)
{
    struct Case {
        std::string data;
        std::vector<int> want; // start, data, check, stop 106
    };
    // Start A 103, Start B 104, Start C 105; CODE C 99, CODE B 100, CODE A 101;
    // SHIFT 98; FNC1 102, FNC2 97, FNC3 96, FNC4 101 in set A and 100 in set B.
    const Case cases[] = {
        {"1234", {105, 12, 34, 82, 106}},
        {"123", {105, 12, 101, 19, 67, 106}},
        {"ABC", {103, 33, 34, 35, 0, 106}},
        {"abc", {104, 65, 66, 67, 90, 106}},
        // a CODE A / CODE B pair around one byte becomes SHIFT
        {"a\tb", {104, 65, 98, 73, 66, 24, 106}},
        {"\tb\t", {103, 73, 98, 66, 73, 38, 106}},
        {"ab\tc\td", {104, 65, 66, 98, 73, 67, 98, 73, 68, 84, 106}},
        // two bytes between the changes: no SHIFT
        {"a\t\tb", {104, 65, 101, 73, 73, 100, 66, 27, 106}},
        // FNC1 first, then digits: set C
        {"\x80"
         "12",
         {105, 102, 12, 25, 106}},
        {"12\x80"
         "34",
         {105, 12, 102, 34, 11, 106}},
        {"a\x80"
         "b",
         {104, 65, 102, 66, 56, 106}},
        // FNC4 takes the value of its set; FNC2 and FNC3
        {"\x83"
         "a",
         {104, 100, 65, 25, 106}},
        {"\x83\t", {103, 101, 73, 41, 106}},
        {"\x81\x82"
         "A",
         {103, 97, 96, 33, 79, 106}},
        {"", {103, 0, 106}},
        // a set C run of four or more inside the data is worth a change
        {"AB1234cd", {103, 33, 34, 99, 12, 34, 100, 67, 68, 66, 106}},
        // one at the end is taken when it is at least as long as the run a byte later
        {"AB12345", {103, 33, 34, 99, 12, 34, 101, 21, 30, 106}},
        // too short a run of digits stays in set A
        {"A123", {103, 33, 17, 18, 19, 94, 106}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<std::vector<int>> got = codewords(cases[i].data);
        ASSERT_TRUE(got.has_value()) << "case " << i;
        EXPECT_EQ(*got, cases[i].want) << "case " << i;
    }
}

TEST(Code128, Refused)
{
    const std::string cases[] = {
        std::string(1, '\x84'),
        "abc\xc8",
        std::string(1, '\xff'),
        // wider than 8192 modules
        std::string(1500, 'a'),
        std::string(1000000, '1'),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(codewords(cases[i]).has_value()) << "case " << i;
        qorhtml::MonoBitmap bitmap;
        EXPECT_FALSE(
            qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(cases[i].c_str())))
            << "case " << i;
    }
}

TEST(Code128, SymbolsAsAsciiArt)
{
    struct Case {
        std::string data;
        const char* art;
    };
    // clang-format off
    const Case cases[] = {
        // Start B a b c check stop
        {"abc", "##.#..#....#..#.##....#..#....##.#....#.##..##.####.##.##...###.#.##"},
        // Start C 12 34 check stop
        {"1234", "##.#..###..#.##..###..#...#.##...#..#..####.##...###.#.##"},
        // Start A, check 0, stop
        {"", "##.#....#..##.##..##..##...###.#.##"},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::MonoBitmap bitmap;
        ASSERT_TRUE(
            qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(cases[i].data.c_str())))
            << "case " << i;
        EXPECT_EQ(qortest::bitmapArt(bitmap), std::vector<std::string>{cases[i].art}) << "case " << i;
    }
}

TEST(Code128, WidthIsElevenModulesPerCodewordPlusTwo)
{
    const std::string cases[] = {"1234", "123", "a\tb", "Hello, World!", std::string(700, '9')};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::MonoBitmap bitmap;
        ASSERT_TRUE(qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(cases[i].c_str())))
            << "case " << i;
        EXPECT_EQ(bitmap.width, 11 * static_cast<int>(codewords(cases[i])->size()) + 2) << "case " << i;
        EXPECT_EQ(bitmap.height, 1) << "case " << i;
    }
}

// Shapes that make a naive run search quadratic (long digit runs behind set A or
// B bytes, alternating sets) finish, and the longest data stays within the width.
TEST(Code128, LongRunShapes)
{
    std::string digitsBehindText = "a" + std::string(1400, '1');
    std::string alternating;
    for (int i = 0; i < 400; ++i)
        alternating += (i % 2) ? '\t' : 'a';
    for (const std::string& data : {digitsBehindText, alternating}) {
        const std::optional<std::vector<int>> got = codewords(data);
        ASSERT_TRUE(got.has_value());
        EXPECT_LE(11 * static_cast<int>(got->size()) + 2, 8192);
    }
}

} // namespace
