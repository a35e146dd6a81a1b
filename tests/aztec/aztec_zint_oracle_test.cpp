// The module matrix of high-byte data at forced symbol sizes against zint's.
// zint picks its own encoding modes; bytes 128-255 fit none of the text modes,
// so it encodes them with binary shift as this generator does and the two
// symbols must agree module for module.
//
// Reader-initialisation symbols are compared where both make one: zint 2.11
// makes them only as compact one-layer symbols and full-range ones of up to 22
// layers (asked for compact 2-4 layers it quietly makes a full-range symbol, and
// it refuses more layers), while this generator also takes compact 2 and 3 layers
// and 23 layers and more whenever the marked length field exceeds the symbol's
// codeword count.
#include "aztec_test_support.h"

#include "common/base/oracle.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// zint's --dump rows: hexadecimal digits, most significant bit leftmost.
std::vector<std::string> parseDump(const std::string& dump)
{
    std::vector<std::string> rows;
    std::string line;
    for (std::size_t pos = 0; pos <= dump.size(); ++pos) {
        if (pos < dump.size() && dump[pos] != '\n') {
            line += dump[pos];
            continue;
        }
        std::string row;
        for (const char c : line) {
            if (c == ' ')
                continue;
            const int v = std::stoi(std::string(1, c), nullptr, 16);
            for (int bit = 3; bit >= 0; --bit)
                row += (v >> bit) & 1 ? '#' : '.';
        }
        if (!row.empty())
            rows.push_back(row);
        line.clear();
    }
    return rows;
}

// Bytes 128-255 only.
std::string highBytes(std::size_t length, unsigned seed)
{
    std::string data = qortest::sampleBytes(length, seed);
    for (char& c : data)
        c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    return data;
}

std::vector<std::string> zintRows(const std::string& data, int version, bool readerInit, std::size_t width)
{
    qortest::TempDir dir;
    const std::string input = dir.write("data.bin", data);
    const std::string command = "zint -b 92 --binary --vers=" + std::to_string(version) +
                                (readerInit ? " --init" : "") + " --dump -i " + input;
    const qortest::ProcessResult result = qortest::runCommand(command);
    EXPECT_EQ(result.status, 0) << command;
    std::vector<std::string> rows = parseDump(result.out);
    for (std::string& row : rows)
        row.resize(width);
    return rows;
}

// The largest prefix of `data` that the symbol holds at the default redundancy
// (the codeword count grows with the length, so a binary search finds it).
std::size_t largestLength(const std::string& data, int index, bool readerInit)
{
    const AztecOptions options = qortest::aztecOptions(readerInit ? 1 : 0, index + 3, -1);
    std::size_t fits = 0;
    std::size_t fails = data.size() + 1;
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        int code = 0;
        qortest::aztecRows(data.substr(0, middle), &options, &code);
        (code == AZTEC_OK ? fits : fails) = middle;
    }
    return fits;
}

TEST(AztecZintOracle, ForcedSizesMatchZint)
{
    struct Case {
        bool compact;
        int layers;
        bool readerInit;
    };
    const Case cases[] = {
        {true, 1, false},   {true, 2, false},   {true, 3, false},  {true, 4, false},  {false, 1, false},
        {false, 4, false},  {false, 5, false},  {false, 8, false}, {false, 9, false}, {false, 22, false},
        {false, 23, false}, {false, 32, false}, {true, 1, true},   {false, 1, true},  {false, 4, true},
        {false, 5, true},   {false, 8, true},   {false, 9, true},  {false, 22, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int index = qortest::aztecSymbolIndex(c.compact, c.layers);
        ASSERT_GE(index, 0) << "case " << i;
        const int version = c.compact ? c.layers : c.layers + 4;
        const std::string sample = highBytes(2600, static_cast<unsigned>(i + 1));
        const std::size_t largest = largestLength(sample, index, c.readerInit);
        ASSERT_GT(largest, 0u) << "case " << i;
        for (const std::size_t length : {std::size_t(1), (largest + 1) / 2, largest}) {
            const std::string data = sample.substr(0, length);
            const AztecOptions options = qortest::aztecOptions(c.readerInit ? 1 : 0, index + 3, -1);
            int code = -1;
            const std::vector<std::string> ours = qortest::aztecRows(data, &options, &code);
            ASSERT_EQ(code, AZTEC_OK) << "case " << i << " length " << length;
            const std::vector<std::string> theirs = zintRows(data, version, c.readerInit, ours.size());
            EXPECT_EQ(ours, theirs) << "case " << i << " length " << length;
        }
    }
}

} // namespace
