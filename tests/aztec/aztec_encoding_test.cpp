/*
 * Checks the stages that turn input bytes into the bits of a symbol: bytes become a binary-shift
 * bit stream, the stream becomes stuffed codewords, and a symbol description together with
 * codewords or their count gives the data message and the mode message. The small helpers convert
 * between bit vectors, strings of 0 and 1 and numbers, so that expectations can be written as
 * readable literals. Most tests walk a table of cases and put the case index into the failure
 * text. No state passes from one test to the next.
 */
#include "aztec/src/base/bin_dec_conversion.h"
#include "aztec/src/generate_bit_stream.h"
#include "aztec/src/generate_codeword_stream.h"
#include "aztec/src/generate_data_message.h"
#include "aztec/src/generate_mode_message.h"
#include "aztec/src/generate_symbol_info.h"
#include "aztec/src/symbol_info.h"
#include "aztec/src/symbol_table.h"
#include "aztec_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stops at the end of the vector even when `count` asks for more, so missing bits show up as a
// shorter string in the comparison.
std::string text(const aztec::bit_vector& bits, std::size_t from = 0, std::size_t count = std::string::npos)
{
    std::string out;
    for (std::size_t i = from; i < bits.size() && out.size() < count; ++i)
        out += bits[i] ? '1' : '0';
    return out;
}

// Spaces only group the digits and add no bit; any character other than '1' and the space becomes
// a 0.
aztec::bit_vector bitsOf(const std::string& text)
{
    aztec::bit_vector bits;
    for (const char c : text)
        if (c != ' ')
            bits.push_back(c == '1' ? 1 : 0);
    return bits;
}

aztec::bit_vector bitStream(const std::string& data)
{
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    aztec::generate_bit_stream(bits, bytes, bytes + data.size());
    return bits;
}

// The first bit is the most significant, so 1, 0, 1 gives 5. The range must lie inside the vector,
// which is why the tests assert its size before they read fields.
unsigned number(const aztec::bit_vector& bits, std::size_t from, std::size_t count)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 1) | bits[from + i];
    return value;
}

// The pair must exist in the table: the lookup answers -1 for an unknown one, and its result is
// used directly as the index.
aztec::symbol_info infoOf(bool compact, int layers, bool readerInit = false)
{
    return aztec::generate_symbol_info(aztec::symbol_table[qortest::aztecSymbolIndex(compact, layers)],
                                       readerInit);
}

TEST(AztecBitStream, LetterA)
{
    // 11111 is the binary shift, 00001 the length and 01000001 the byte 0x41. Empty input must not
    // leave a header without data.
    EXPECT_EQ(text(bitStream("A")), "111110000101000001");
    EXPECT_TRUE(bitStream("").empty());
}

TEST(AztecBitStream, LengthForms)
{
    struct Case {
        std::size_t length;
        std::size_t headerBits; // binary shift and length
        unsigned shortLength;   // the 5-bit length field
        unsigned longLength;    // the 11-bit field when the short one is 0
    };
    // Lengths up to 31 fit the 5-bit field. From 32 on that field is 0 and the 11-bit field holds
    // the length minus 31, so 32 is stored as 1 and 2078 as 2047, the largest value 11 bits can
    // hold.
    const Case cases[] = {
        {1, 10, 1, 0},  {30, 10, 30, 0},  {31, 10, 31, 0},
        {32, 21, 0, 1}, {100, 21, 0, 69}, {2078, 21, 0, 2047},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string data(c.length, '\xa5');
        const aztec::bit_vector bits = bitStream(data);
        ASSERT_EQ(bits.size(), c.headerBits + 8 * c.length) << "case " << i;
        EXPECT_EQ(number(bits, 0, 5), 31u) << "case " << i;
        EXPECT_EQ(number(bits, 5, 5), c.shortLength) << "case " << i;
        if (c.headerBits == 21) {
            EXPECT_EQ(number(bits, 10, 11), c.longLength) << "case " << i;
        }
        EXPECT_EQ(number(bits, c.headerBits, 8), 0xa5u) << "case " << i;
    }
}

TEST(AztecBitStream, LongInputIsCutIntoRuns)
{
    // 2079 bytes: a run of 2078 and a run of 1
    std::string data(2079, '\x11');
    // A last byte unlike the filling shows that the second run carries byte 2079 and does not
    // repeat an earlier one.
    data.back() = '\x7e';
    const aztec::bit_vector bits = bitStream(data);
    ASSERT_EQ(bits.size(), 21 + 8 * 2078 + 10 + 8u);
    EXPECT_EQ(number(bits, 10, 11), 2047u);
    // The first run takes 21 header bits and 16624 data bits, so the second header starts at bit
    // 16645. Its run of 1 uses the short form again.
    const std::size_t second = 21 + 8 * 2078;
    EXPECT_EQ(text(bits, second, 18), "11111"
                                      "00001"
                                      "01111110");
}

TEST(AztecCodewordStream, StuffingAndPadding)
{
    struct Case {
        const char* bits;
        unsigned size;
        std::vector<std::uint16_t> want;
    };
    // When the first b - 1 bits of a word are equal, the opposite bit is put in and the word
    // consumes only b - 1 input bits. Sixteen zeros at size 8 thus give 1 and 1 from seven zeros
    // each, and the two left over are padded to 00111111, which is 63.
    const Case cases[] = {
        {"11111 00001 01000001", 6, {62, 2, 32, 62}}, // the letter A
        {"00000", 6, {1}},                            // b - 1 zero bits
        {"000000", 6, {1, 31}},                       // stuffed 1, then 0 padded with ones
        {"11111", 6, {62}},                           // b - 1 ones: stuffed 0
        {"1", 6, {62}},                               // padding to all ones turns the last bit to 0
        {"101010", 6, {42}},
        {"000", 6, {7}},
        {"10", 4, {11}},
        {"0000000000000000", 8, {1, 1, 63}},
        {"111111111111", 12, {4094, 4094}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        aztec::codeword_vector out;
        aztec::generate_codeword_stream(out, bitsOf(cases[i].bits), cases[i].size);
        EXPECT_EQ(out, cases[i].want) << "case " << i;
    }
}

TEST(AztecCodewordStream, NoCodewordIsAllZerosOrAllOnes)
{
    // Long stretches of equal bits would fill whole codewords at each of the four sizes if nothing
    // were stuffed, and the mixed tail adds ordinary words.
    const std::string data = std::string(40, '\0') + std::string(40, '\xff') + "mixed";
    const aztec::bit_vector bits = bitStream(data);
    for (const unsigned size : {6u, 8u, 10u, 12u}) {
        aztec::codeword_vector out;
        aztec::generate_codeword_stream(out, bits, size);
        for (std::size_t j = 0; j < out.size(); ++j) {
            EXPECT_NE(out[j], 0u) << "size " << size << " word " << j;
            EXPECT_NE(out[j], (1u << size) - 1) << "size " << size << " word " << j;
        }
    }
}

TEST(AztecModeMessage, FieldsAndOrientationMarks)
{
    struct Case {
        bool compact;
        int layers;
        std::size_t dataCodewords;
        bool readerInit;
        const char* fields; // symbol size and message length, as the first words carry them
    };
    // Both fields store their value minus one: 22 layers give 21 (10101) and 700 codewords give
    // 699. Reader initialisation sets the top bit of the length field, 1024 in full-range symbols
    // and 32 in compact ones, so 699 becomes 1723 and 2 becomes 34.
    const Case cases[] = {
        {true, 1, 3, false, "00 000010"},
        {true, 1, 3, true, "00 100010"},
        {true, 4, 64, false, "11 111111"},
        {false, 1, 1, false, "00000 00000000000"},
        {false, 32, 1278, false, "11111 10011111101"},
        {false, 22, 700, true, "10101 11010111011"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const aztec::symbol_info info = infoOf(c.compact, c.layers, c.readerInit);
        aztec::bit_vector ring;
        aztec::generate_mode_message(ring, info, c.dataCodewords);
        // The ring is four message quarters plus 12 mark bits: 4 * 7 + 12 = 40 or 4 * 10 + 12 =
        // 52. The marks of one corner are split, with one bit at the start of the ring and two at
        // its end.
        const std::size_t quarter = c.compact ? 7 : 10;
        ASSERT_EQ(ring.size(), c.compact ? 40u : 52u) << "case " << i;
        // the marks between the quarters
        std::string marks = text(ring, 0, 1) + "|" + text(ring, 1 + quarter, 3) + "|" +
                            text(ring, 4 + 2 * quarter, 3) + "|" + text(ring, 7 + 3 * quarter, 3) + "|" +
                            text(ring, 10 + 4 * quarter, 2);
        EXPECT_EQ(marks, "1|011|100|000|11") << "case " << i;
        // the message without the marks starts with the fields
        std::string message;
        // Each quarter is followed by three marks, so quarters start quarter + 3 bits apart, after
        // the single leading mark.
        for (std::size_t q = 0; q < 4; ++q)
            message += text(ring, 1 + q * (quarter + 3), quarter);
        const aztec::bit_vector fields = bitsOf(c.fields);
        EXPECT_EQ(message.substr(0, fields.size()), text(fields)) << "case " << i;
        EXPECT_EQ(message.size(), c.compact ? 28u : 40u) << "case " << i;
    }
}

TEST(AztecDataMessage, ReversedWordsThenPadding)
{
    struct Case {
        bool compact;
        int layers;
        unsigned capacity;
    };
    const Case cases[] = {
        {true, 1, 104}, {true, 4, 608}, {false, 1, 128}, {false, 9, 2304}, {false, 32, 19968}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const aztec::symbol_info info = infoOf(c.compact, c.layers);
        EXPECT_EQ(aztec::data_layer_capacity(info), c.capacity) << "case " << i;
        const unsigned size = static_cast<unsigned>(info.data_message.codeword_size);
        // The word 2^size - 2 reads differently from its two ends, so a wrong bit order cannot
        // pass. At size 6 it is 62, or 111110, and is expected in the message as 011111.
        const aztec::codeword_vector codewords = {static_cast<std::uint16_t>((1u << size) - 2), 2, 5};
        aztec::bit_vector out;
        aztec::generate_data_message(out, info, codewords);
        ASSERT_EQ(out.size(), c.capacity) << "case " << i;
        // Counts data and check words together, since the three data words alone do not fill the
        // symbol. For compact one layer this is 17 * 6 = 102, which puts the first data word at
        // bits 96 to 101.
        const std::size_t used = static_cast<std::size_t>(info.data_message.codeword_count) * size;
        // zero padding after the words
        EXPECT_EQ(text(out, used), std::string(c.capacity - used, '0')) << "case " << i;
        // the end of the words is the first data word, least significant bit first
        aztec::bit_vector first;
        aztec::dec_to_bin(first, codewords[0], size);
        std::reverse(first.begin(), first.end());
        EXPECT_EQ(text(out, used - size, size), text(first)) << "case " << i;
    }
    // compact one layer: 17 words of 6 bits and 2 padding bits
    const aztec::symbol_info info = infoOf(true, 1);
    EXPECT_EQ(aztec::data_layer_capacity(info) - 17 * 6, 2u);
}

} // namespace
