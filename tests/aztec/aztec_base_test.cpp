/*
 * Checks the bit packing and the Reed-Solomon encoder behind the Aztec symbols. Bit vectors are
 * built from and compared as strings of 0 and 1, so a failure prints readable bits. Check words
 * are not compared with a stored table: a second, slower field arithmetic evaluates the finished
 * codeword as a polynomial, which must be zero at 2^1 up to 2^nc.
 */
#include "aztec/src/base/bin_dec_conversion.h"
#include "aztec/src/base/rs_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const aztec::bit_vector& bits)
{
    std::string out;
    for (const auto bit : bits)
        out += bit ? '1' : '0';
    return out;
}

// Any character other than '1' becomes a 0 bit, so a typo in a test string goes unnoticed.
aztec::bit_vector bitsOf(const std::string& text)
{
    aztec::bit_vector bits;
    for (const char c : text)
        bits.push_back(c == '1' ? 1 : 0);
    return bits;
}

TEST(BinDecConversion, DecToBinWritesMostSignificantFirst)
{
    struct Case {
        unsigned value;
        unsigned bits;
        const char* want;
    };
    const Case cases[] = {
        {31, 5, "11111"}, {1, 5, "00001"}, {65, 8, "01000001"},        {2047, 11, "11111111111"},
        {0, 0, ""},       {0, 3, "000"},   {4095, 12, "111111111111"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The leading 1 shows that dec_to_bin appends: a width of 0 must leave just "1", and 31 in
        // 5 bits gives "111111".
        aztec::bit_vector out = bitsOf("1");
        aztec::dec_to_bin(out, cases[i].value, cases[i].bits);
        EXPECT_EQ(text(out), std::string("1") + cases[i].want) << "case " << i;
    }
}

TEST(BinDecConversion, BinToDecCutsEqualGroups)
{
    struct Case {
        const char* bits;
        std::size_t groups;
        std::vector<std::uint16_t> want;
    };
    const Case cases[] = {
        {"00000011", 2, {0, 3}},
        {"0000001100100011", 4, {0, 3, 2, 3}},
        {"1111111111111111", 1, {0xffff}},
        {"101", 3, {1, 0, 1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        aztec::codeword_vector out;
        aztec::bin_to_dec(out, bitsOf(cases[i].bits), cases[i].groups);
        EXPECT_EQ(out, cases[i].want) << "case " << i;
    }
}

TEST(BinDecConversionDeathTest, ValueThatDoesNotFitStops)
{
    aztec::bit_vector out;
    // 32 needs six bits, one more than given; below, 3 bits cannot be cut into 2 equal groups. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(aztec::dec_to_bin(out, 32, 5), "value < \\(1 << bits\\)");
    aztec::codeword_vector words;
    EXPECT_DEATH(aztec::bin_to_dec(words, bitsOf("101"), 2), "bits.size\\(\\) % groups == 0");
}

// Field arithmetic written independently of the encoder: shift-and-add multiplication.
unsigned multiply(unsigned a, unsigned b, unsigned gf, unsigned pp)
{
    // Needs a below gf, and pp with the gf bit set, so the XOR brings a back below gf after each
    // doubling. With gf 16 and pp 19, 8 times 2 becomes 16, then 16 ^ 19 = 3.
    unsigned product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        b >>= 1;
        a <<= 1;
        if (a & gf)
            a ^= pp;
    }
    return product;
}

// The codeword polynomial (data then check words, highest power first) at x.
unsigned evaluate(const std::vector<std::uint16_t>& words, unsigned x, unsigned gf, unsigned pp)
{
    unsigned value = 0;
    // Horner's scheme: {1, 3} at x = 2 goes from 1 to 2 ^ 3 = 1.
    for (const auto word : words)
        value = multiply(value, x, gf, pp) ^ word;
    return value;
}

TEST(RsEncode, CodewordsVanishAtTheGeneratorRoots)
{
    struct Case {
        unsigned gf;
        unsigned pp;
        std::size_t nd;
        std::size_t nc;
    };
    const Case cases[] = {
        {16, 19, 2, 5},         {16, 19, 4, 6},         {64, 67, 4, 13}, {256, 301, 40, 36},
        {1024, 1033, 100, 130}, {4096, 4201, 700, 300}, {64, 67, 1, 1},  {256, 301, 3, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<std::uint16_t> words(c.nd + c.nc, 0);
        // Scattered but repeatable data, reduced to stay inside the field; for gf 16 it starts 7,
        // 8.
        for (std::size_t j = 0; j < c.nd; ++j)
            words[j] = static_cast<std::uint16_t>((j * 2654435761u + 7) % c.gf);
        const std::vector<std::uint16_t> data(words.begin(), words.begin() + static_cast<long>(c.nd));
        aztec::rs_encode(words.data(), c.nd, c.nc, c.gf, c.pp);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), words.begin())) << "case " << i << ": data kept";
        unsigned root = 1;
        for (std::size_t r = 1; r <= c.nc; ++r) {
            // Multiplied before the check, so the first root is 2, not 1. With nc 0 the loop is
            // skipped and only the data and range checks remain.
            root = multiply(root, 2, c.gf, c.pp);
            EXPECT_EQ(evaluate(words, root, c.gf, c.pp), 0u) << "case " << i << " root 2^" << r;
        }
        for (const auto word : words)
            EXPECT_LT(word, c.gf) << "case " << i;
    }
}

TEST(RsEncode, ModeMessageCheckWords)
{
    // compact symbol, one layer, 3 data codewords: fields 00 000010 as two 4-bit words
    std::vector<std::uint16_t> words = {0, 2, 0, 0, 0, 0, 0};
    aztec::rs_encode(words.data(), 2, 5, 16, 19);
    unsigned root = 1;
    for (int r = 1; r <= 5; ++r) {
        root = multiply(root, 2, 16, 19);
        EXPECT_EQ(evaluate(words, root, 16, 19), 0u) << "root 2^" << r;
    }
    // all-zero data gives all-zero check words
    std::vector<std::uint16_t> zeros(10, 0);
    aztec::rs_encode(zeros.data(), 4, 6, 16, 19);
    EXPECT_EQ(zeros, std::vector<std::uint16_t>(10, 0));
}

} // namespace
