/*
 * Checks the table of symbol formats, the layout description derived from a row, and the choice of
 * a symbol for given data. The table is tested against literal rows and against rules that tie
 * size, codeword size and capacity together, so a mistyped entry fails in at least one way. The
 * choice takes a bit stream, a percentage of check words, a symbol selector and the reader
 * initialisation flag, and ends in a symbol info or in an exception with a code. Table positions
 * matter to callers, because a forced symbol is selected by its index plus 3.
 */
#include "aztec/src/choose_aztec_symbol.h"
#include "aztec/src/full_symbol_matrix.h"
#include "aztec/src/generate_bit_stream.h"
#include "aztec/src/generate_data_message.h"
#include "aztec/src/generate_symbol_info.h"
#include "aztec/src/generator_exception.h"
#include "aztec/src/symbol_table.h"
#include "aztec_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes are read as unsigned, so values from 0x80 up keep their range of 128 to 255.
aztec::bit_vector bitStream(const std::string& data)
{
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    aztec::generate_bit_stream(bits, bytes, bytes + data.size());
    return bits;
}

TEST(AztecSymbolTable, TellingRows)
{
    struct Case {
        int index;
        bool compact;
        int layers;
        int size;
        int codewords;
        int codewordBits;
    };
    // These rows include both ends of the table and the step from 22 to 23 layers, where codewords
    // grow from 10 to 12 bits and their count drops from 1020 to 920 although the symbol is
    // larger.
    const Case cases[] = {
        {0, true, 1, 15, 17, 6},     {1, false, 1, 19, 21, 6},       {2, true, 2, 19, 40, 6},
        {6, true, 4, 27, 76, 8},     {7, false, 4, 31, 88, 8},       {35, false, 32, 151, 1664, 12},
        {12, false, 9, 53, 230, 10}, {25, false, 22, 109, 1020, 10}, {26, false, 23, 113, 920, 12},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const aztec::symbol_format& f = aztec::symbol_table[cases[i].index];
        EXPECT_EQ(f.compact != 0, cases[i].compact) << "case " << i;
        EXPECT_EQ(f.layers, cases[i].layers) << "case " << i;
        EXPECT_EQ(f.size, cases[i].size) << "case " << i;
        EXPECT_EQ(f.codeword_count, cases[i].codewords) << "case " << i;
        EXPECT_EQ(f.codeword_size, cases[i].codewordBits) << "case " << i;
    }
}

TEST(AztecSymbolTable, OrderSizesAndCapacities)
{
    for (std::size_t i = 0; i < aztec::kSymbolCount; ++i) {
        const aztec::symbol_format& f = aztec::symbol_table[i];
        // Index 0 has no predecessor. The order also settles ties: full-range 3 and compact 4 both
        // measure 27, and the choice tests below expect the full-range one unless only compact
        // symbols are allowed.
        if (i > 0) {
            const aztec::symbol_format& before = aztec::symbol_table[i - 1];
            // by size; at equal size the full-range symbol comes first
            EXPECT_TRUE(before.size < f.size ||
                        (before.size == f.size && before.compact == 0 && f.compact == 1))
                << "index " << i;
        }
        const int layers = f.layers;
        // Codeword size depends on the layer count alone. Compact and full-range symbols share the
        // same limits.
        EXPECT_EQ(f.codeword_size, layers <= 2    ? 6
                                   : layers <= 8  ? 8
                                   : layers <= 22 ? 10
                                                  : 12)
            << "index " << i;
        // the side follows from the layout: logical half extent, mapped past the grid lines
        const int half = (f.compact ? 5 : 7) + 2 * layers;
        // The negative edge is used because its outermost logical coordinate is -half, while the
        // positive side starts at 0 and ends at half - 1. With 32 layers half is 71, physical(-71)
        // is -75 and the side is 151.
        const int side = f.compact ? 2 * half + 1 : -2 * aztec::full_symbol_matrix::physical(-half) + 1;
        EXPECT_EQ(f.size, side) << "index " << i;
        // the codewords fill the data layers but for fewer bits than one codeword
        const aztec::symbol_info info = aztec::generate_symbol_info(f, false);
        const unsigned capacity = aztec::data_layer_capacity(info);
        // Integer division drops the unused bits: compact one layer has 104 bits, and 104 / 6
        // gives 17 words with 2 bits over.
        EXPECT_EQ(capacity / f.codeword_size, f.codeword_count) << "index " << i;
    }
}

TEST(AztecSymbolInfo, CompactAndFullRange)
{
    const aztec::symbol_info compact = aztec::generate_symbol_info(aztec::symbol_table[0], true);
    EXPECT_EQ(compact.size, 15);
    EXPECT_TRUE(compact.compact);
    EXPECT_TRUE(compact.reader_initialization);
    EXPECT_EQ(compact.bulls_eye.layers, 5);
    EXPECT_EQ(compact.bulls_eye.first_layer_height, 1);
    EXPECT_EQ(compact.bulls_eye.center, 1);
    // The heights build on one another: five eye rings from height 1 end at 9, the mode ring has
    // 11, and the first data layer, two modules wide on either side, has 15. In the full-range
    // symbol below, six rings from height 2 end at 12, followed by 14 and 18.
    EXPECT_EQ(compact.data_message.first_layer_height, 15);
    EXPECT_EQ(compact.mode_message.first_layer_height, 11);
    EXPECT_EQ(compact.mode_message.bits_on_symbol_size, 2);
    EXPECT_EQ(compact.mode_message.bits_on_message_length, 6);
    EXPECT_EQ(compact.mode_message.codeword_count, 7);

    const aztec::symbol_info full = aztec::generate_symbol_info(aztec::symbol_table[35], false);
    EXPECT_EQ(full.size, 151);
    EXPECT_FALSE(full.compact);
    EXPECT_EQ(full.bulls_eye.layers, 6);
    EXPECT_EQ(full.bulls_eye.first_layer_height, 2);
    // Light, unlike the compact value: the innermost full-range ring surrounds the dark centre
    // module, which belongs to the reference grid.
    EXPECT_EQ(full.bulls_eye.center, 0);
    EXPECT_EQ(full.data_message.first_layer_height, 18);
    EXPECT_EQ(full.data_message.layers, 32);
    EXPECT_EQ(full.data_message.codeword_count, 1664);
    EXPECT_EQ(full.data_message.codeword_size, 12);
    EXPECT_EQ(full.mode_message.first_layer_height, 14);
    EXPECT_EQ(full.mode_message.bits_on_symbol_size, 5);
    EXPECT_EQ(full.mode_message.bits_on_message_length, 11);
    EXPECT_EQ(full.mode_message.codeword_count, 10);
    EXPECT_EQ(full.mode_message.codeword_size, 4);
}

TEST(AztecSymbolChoice, SmallestSymbolThatFits)
{
    struct Case {
        std::string data;
        unsigned redundancy;
        unsigned symbol;
        bool readerInit;
        bool compact; // expected symbol
        int layers;
    };
    // Selector 0 leaves the choice open, 1 and 2 restrict it to compact or full-range, and 3 +
    // index forces a table row. With reader initialisation the marked count, the data codewords
    // plus 32 in compact symbols, must exceed the symbol's codeword count. Four bytes make 8
    // words, and 8 + 32 = 40 is not above the 40 of compact 2, so full-range 2 follows.
    const Case cases[] = {
        {"A", 23, 0, false, true, 1},                      // a single byte: compact, one layer
        {"A", 23, 2, false, false, 1},                     // full-range only: 19 x 19
        {"A", 23, 1, false, true, 1},                      // compact only
        {std::string(6, '\xa5'), 23, 0, false, true, 1},   // 10 codewords fill the 17 of compact 1
        {std::string(7, '\xa5'), 23, 0, false, false, 1},  // 11 need 19: full-range 1 before compact 2
        {std::string(60, '\xa5'), 0, 0, false, true, 4},   // 63 codewords: compact 4
        {std::string(66, '\xa5'), 0, 0, false, false, 4},  // over 64 codewords: no compact symbol
        {std::string(40, '\xa5'), 23, 0, false, false, 3}, // 43 codewords need 60: full-range 3 at size 27
        {std::string(40, '\xa5'), 23, 1, false, true, 4},  // compact only: compact 4, also size 27
        {"A", 23, 0, true, true, 1},                       // reader initialisation fits compact 1
        {std::string(4, '\xa5'), 60, 0, false, true, 2},   // 8 codewords at 60 %: compact 2
        {std::string(4, '\xa5'), 60, 0, true, false, 2},   // marked count 40 does not exceed 40
        {std::string(9, '\xa5'), 23, 0, true, true, 2},    // marked count 46 exceeds 40
        {"A", 99, 0, false, false, 15},                    // 99 % check words
        {"A", 23, 3 + 35, false, false, 32},               // forced largest symbol
        {"A", 23, 3 + 7, true, false, 4},                  // forced, reader initialisation
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const aztec::symbol_info info =
            aztec::choose_aztec_symbol(bitStream(c.data), c.redundancy, c.symbol, c.readerInit);
        EXPECT_EQ(info.compact, c.compact) << "case " << i;
        EXPECT_EQ(info.data_message.layers, c.layers) << "case " << i;
        EXPECT_EQ(info.reader_initialization, c.readerInit) << "case " << i;
    }
}

TEST(AztecSymbolChoice, NothingFits)
{
    struct Case {
        std::string data;
        unsigned redundancy;
        unsigned symbol;
        bool readerInit;
        int code;
    };
    // Code 1 stands for an empty stream, code 2 for data that no permitted symbol takes. Compact 4
    // can never be marked, because at most 32 words leave the top length bit free and 32 + 32 = 64
    // stays below its 76 codewords.
    const Case cases[] = {
        {"", 23, 0, false, 1},
        {std::string(100, 'x'), 23, 3, false, 2},      // fixed compact one-layer symbol
        {std::string(1915, '\xa5'), 23, 0, false, 2},  // more than the 32-layer symbol holds
        {std::string(100, 'x'), 23, 1, false, 2},      // compact symbols hold 64 codewords
        {std::string(1700, '\xa5'), 23, 0, true, 2},   // count 1024 and more cannot be marked
        {std::string(4, '\xa5'), 60, 3 + 2, true, 2},  // compact 2: marked count 40 not above 40
        {std::string(20, '\xa5'), 23, 3 + 6, true, 2}, // compact 4 never takes the mark
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        try {
            aztec::choose_aztec_symbol(bitStream(c.data), c.redundancy, c.symbol, c.readerInit);
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "case " << i << ": no exception";
        } catch (const aztec::generator_exception& e) {
            EXPECT_EQ(e.code(), c.code) << "case " << i;
        }
    }
    // the largest symbol holds 1914 bytes at the default share
    EXPECT_NO_THROW(aztec::choose_aztec_symbol(bitStream(std::string(1914, '\xa5')), 23, 0, false));
}

TEST(AztecGeneratorException, Messages)
{
    EXPECT_STREQ(aztec::generator_exception(1).what(), "no input data");
    EXPECT_STREQ(aztec::generator_exception(2).what(), "too much input data");
    // A code outside the known ones must still give a readable message.
    EXPECT_STREQ(aztec::generator_exception(3).what(), "unknown error_code");
    EXPECT_EQ(aztec::generator_exception(2).code(), 2);
}

} // namespace
