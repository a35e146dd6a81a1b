/*
 * Checks that the console text gets a line break wherever a line would pass 254 characters,
 * whether it arrives in one append or in many, and that clear starts over with an empty text and a
 * new count.
 */
#include "support/test_support.h"
#include "viewer/results/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

std::vector<size_t> lineLengths(const std::string& text)
{
    std::vector<size_t> out;
    for (const std::string& line : qortest::splitLines(text))
        out.push_back(line.size());
    return out;
}

TEST(ConsoleText, LongLinesBreakAfter254Characters)
{
    ConsoleText console;
    console.append(std::string(600, 'x').c_str());
    EXPECT_EQ(lineLengths(console.text()), (std::vector<size_t>{254, 254, 92}));

    // exactly 254 and a line break: nothing added
    console.clear();
    const std::string exact = std::string(254, 'y') + "\n";
    EXPECT_EQ(console.append(exact.c_str()), exact);
    EXPECT_EQ(console.text(), exact);
    console.append(std::string(254, 'z').c_str());
    EXPECT_EQ(console.text(), exact + std::string(254, 'z'));
    // The break comes only with the character that needs it: 254 z alone stay as they are, and the
    // w then brings the "\n" along. Breaking earlier would leave an empty line when the text's own
    // line break follows.
    console.append("w");
    EXPECT_EQ(console.text(), exact + std::string(254, 'z') + "\nw");
}

TEST(ConsoleText, PiecesJoinWithoutBreaks)
{
    ConsoleText console;
    console.append("a");
    console.append("b");
    console.append("c");
    EXPECT_EQ(console.text(), "abc");
    console.append("");
    EXPECT_EQ(console.text(), "abc");
    console.clear();
    EXPECT_EQ(console.text(), "");
}

TEST(ConsoleText, LinesCountAcrossAppendsAndCharactersNotBytes)
{
    // a line built from many pieces is broken as one line
    ConsoleText console;
    // The first break falls inside a piece: 25 pieces make 250 characters, so it comes after four
    // characters of the 26th.
    for (int i = 0; i < 60; ++i)
        console.append("0123456789");
    EXPECT_EQ(lineLengths(console.text()), (std::vector<size_t>{254, 254, 92}));

    // two-byte characters count once and are never split
    console.clear();
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";
    console.append(umlauts.c_str());
    const std::vector<std::string> lines = qortest::splitLines(console.text());
    ASSERT_EQ(lines.size(), 2u);
    // 254 characters of two bytes are 508 bytes; the remaining 46 make 92.
    EXPECT_EQ(lines[0].size(), 508u);
    EXPECT_EQ(lines[1].size(), 92u);
}

} // namespace
