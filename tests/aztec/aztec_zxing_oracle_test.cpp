// Generated symbols read back with zxing-cpp: random bytes of every length from
// one byte up to the largest symbol's capacity, by boundaries of the symbol sizes.
//
// The last codeword is padded with 1 bits. With 12-bit codewords ten or eleven
// of them can follow the data; zxing-cpp 1.4 reads these as a binary shift of 31
// bytes past the end of the message and returns 31 bytes more than were encoded
// (a symbol that zint makes of such data reads the same way). The tests change the last
// byte of such data until the padding is shorter; the symbol size stays the same.
#include "aztec_test_support.h"

#include "aztec/src/base/bit_vector.h"
#include "aztec/src/choose_aztec_symbol.h"
#include "aztec/src/generate_bit_stream.h"
#include "aztec/src/generate_codeword_stream.h"
#include "aztec/src/generator_exception.h"
#include "aztec/src/symbol_table.h"
#include "common/base/oracle.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

struct Decoded {
    int code = -1; // the generator's result
    bool valid = false;
    bool readerInit = false;
    std::string bytes;
};

// Decodes the symbol drawn 3 pixels per module with a 4-module quiet zone.
Decoded decode(const std::string& data, const AztecOptions& options)
{
    AztecResult* result = nullptr;
    Decoded out;
    out.code = aztec_generate(&result, data.data(), static_cast<int>(data.size()), &options);
    if (out.code != AZTEC_OK)
        return out;
    const int scale = 3;
    const int quiet = 4;
    const int side = (result->width + 2 * quiet) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
    for (int row = 0; row < result->height; ++row) {
        // row 0 of the result is the symbol's bottom row
        const int imageRow = result->height - 1 - row;
        for (int x = 0; x < result->width; ++x) {
            if (!result->modules[row * result->width + x])
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    pixels[static_cast<std::size_t>((imageRow + quiet) * scale + dy) * side +
                           (x + quiet) * scale + dx] = 0;
        }
    }
    aztec_release(result);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Aztec);
    hints.setIsPure(true);
    const ZXing::Result read =
        ZXing::ReadBarcode(ZXing::ImageView(pixels.data(), side, side, ZXing::ImageFormat::Lum), hints);
    out.valid = read.isValid();
    out.readerInit = read.readerInit();
    out.bytes.assign(read.bytes().begin(), read.bytes().end());
    return out;
}

// Table index of the symbol chosen for the first `length` bytes, or -1 when none holds them.
int chosenIndex(const std::string& sample, std::size_t length, unsigned redundancy)
{
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sample.data());
    aztec::generate_bit_stream(bits, bytes, bytes + length);
    try {
        const aztec::symbol_info info = aztec::choose_aztec_symbol(bits, redundancy, 0, false);
        return qortest::aztecSymbolIndex(info.compact, info.data_message.layers);
    } catch (const aztec::generator_exception&) {
        return -1;
    }
}

// One bits that follow the data once the reader has removed the stuffed bits.
std::size_t paddingBits(const std::string& data, unsigned redundancy)
{
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    aztec::generate_bit_stream(bits, bytes, bytes + data.size());
    const aztec::symbol_info info = aztec::choose_aztec_symbol(bits, redundancy, 0, false);
    const unsigned b = static_cast<unsigned>(info.data_message.codeword_size);
    aztec::codeword_vector codewords;
    aztec::generate_codeword_stream(codewords, bits, b);
    std::size_t read = 0;
    for (const unsigned word : codewords) {
        const unsigned head = word >> 1;
        const bool stuffed = head == 0 || head == (1u << (b - 1)) - 1;
        read += stuffed ? b - 1 : b;
    }
    return read - bits.size();
}

// `data`, or where needed other random bytes of its length that give the same
// symbol size, so that fewer than ten padding bits follow the data.
std::string avoidLongPadding(const std::string& data, unsigned redundancy)
{
    if (paddingBits(data, redundancy) < 10)
        return data;
    const int index = chosenIndex(data, data.size(), redundancy);
    for (unsigned seed = 1000; seed < 1100; ++seed) {
        const std::string other = qortest::sampleBytes(data.size(), seed);
        if (chosenIndex(other, other.size(), redundancy) == index && paddingBits(other, redundancy) < 10)
            return other;
    }
    return data;
}

// The largest prefix length whose chosen symbol has at most table index `index`
// (the choice grows with the length).
std::size_t lastLengthUpTo(const std::string& sample, int index, unsigned redundancy)
{
    std::size_t fits = 0;
    std::size_t fails = sample.size() + 1;
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        const int chosen = chosenIndex(sample, middle, redundancy);
        (chosen >= 0 && chosen <= index ? fits : fails) = middle;
    }
    return fits;
}

TEST(AztecZxingOracle, EveryLengthClassDecodes)
{
    struct Case {
        unsigned seed;
        int redundancy;
    };
    const Case cases[] = {{1, 23}, {2, 0}, {3, 50}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string sample = qortest::sampleBytes(2600, cases[i].seed);
        const unsigned redundancy = static_cast<unsigned>(cases[i].redundancy);
        // the short and long length forms, then the first and last length of every symbol size
        std::set<std::size_t> lengths = {1, 2, 30, 31, 32, 33, 64, 65};
        for (int index = 0; index < static_cast<int>(aztec::kSymbolCount); ++index) {
            const std::size_t last = lastLengthUpTo(sample, index, redundancy);
            if (last > 0) {
                lengths.insert(last);
                lengths.insert(last + 1);
            }
        }
        const std::size_t capacity =
            lastLengthUpTo(sample, static_cast<int>(aztec::kSymbolCount) - 1, redundancy);
        ASSERT_GT(capacity, 1000u) << "case " << i;
        const AztecOptions options = qortest::aztecOptions(-1, -1, cases[i].redundancy);
        std::set<int> sizesSeen;
        for (const std::size_t length : lengths) {
            if (length > capacity)
                continue;
            const std::string data = avoidLongPadding(sample.substr(0, length), redundancy);
            ASSERT_LT(paddingBits(data, redundancy), 10u) << "case " << i << " length " << length;
            sizesSeen.insert(chosenIndex(data, length, redundancy));
            const Decoded decoded = decode(data, options);
            ASSERT_EQ(decoded.code, AZTEC_OK) << "case " << i << " length " << length;
            EXPECT_TRUE(decoded.valid) << "case " << i << " length " << length;
            EXPECT_EQ(decoded.bytes, data) << "case " << i << " length " << length;
        }
        // one more byte than the largest symbol holds is refused
        int code = 0;
        qortest::aztecRows(sample.substr(0, capacity + 1), &options, &code);
        EXPECT_EQ(code, AZTEC_TOO_MUCH_INPUT_DATA) << "case " << i;
        // at the default redundancy every size is reached; at 0 the compact ones
        // beyond 64 codewords are passed over
        if (cases[i].redundancy == 23) {
            EXPECT_EQ(sizesSeen.size(), aztec::kSymbolCount) << "case " << i;
        }
    }
}

TEST(AztecZxingOracle, ReaderInitialisationSymbolsDecode)
{
    struct Case {
        int symbol; // selector
        std::size_t length;
    };
    // compact 1 layer, full-range 1, 4, 9 and 22 layers
    const Case cases[] = {{3, 5}, {4, 6}, {10, 40}, {15, 150}, {28, 900}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string data = qortest::sampleBytes(cases[i].length, static_cast<unsigned>(i + 10));
        const AztecOptions options = qortest::aztecOptions(1, cases[i].symbol, -1);
        const Decoded decoded = decode(data, options);
        ASSERT_EQ(decoded.code, AZTEC_OK) << "case " << i;
        EXPECT_TRUE(decoded.valid) << "case " << i;
        EXPECT_TRUE(decoded.readerInit) << "case " << i;
        EXPECT_EQ(decoded.bytes, data) << "case " << i;
    }
}

} // namespace
