// The parts a Block keeps apart or compact: line pieces with their texts, colours per state and
// attributes made on first use.
#include "common/engine/attribute_map.h"
#include "common/engine/line_pieces.h"
#include "common/engine/state_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qorhtml::AttributeMap;
using qorhtml::LinePiece;
using qorhtml::LinePieces;
using qorhtml::StateColors;

// Pieces keep their records and texts while the storage grows: each case adds pieces whose texts
// have the given lengths (empty ones, long ones that outgrow the text room before the records').
TEST(LinePieces, RecordsAndTextsSurviveGrowth)
{
    struct Case {
        std::vector<size_t> lengths;
    } cases[] = {
        {{1}},
        {{0, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{300, 1, 2000, 0, 5}},
        {std::vector<size_t>(100, 3)},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        LinePieces pieces;
        std::vector<std::string> texts;
        // Expected result of all_texts(): the texts in order with a NUL after each, so the case
        // {0, 0, 0} expects three NUL characters and not an empty string.
        std::string all;
        for (size_t n = 0; n < cases[i].lengths.size(); ++n) {
            // The letter follows the index, so two neighbouring pieces differ in their texts and a
            // read at the wrong offset shows; piece 26 starts again at 'a'.
            texts.push_back(std::string(cases[i].lengths[n], static_cast<char>('a' + n % 26)));
            LinePiece piece;
            piece.x = static_cast<int>(n);
            piece.width = static_cast<int>(10 * n);
            piece.type = n % 2 ? 1 : 2;
            pieces.push_back(piece, texts.back().data(), texts.back().size());
            all += texts.back() + '\0';
        }
        ASSERT_EQ(texts.size(), pieces.size()) << "case " << i;
        size_t n = 0;
        for (const LinePiece& piece : pieces) {
            EXPECT_EQ(static_cast<int>(n), piece.x) << "case " << i << " piece " << n;
            EXPECT_EQ(static_cast<int>(10 * n), piece.width) << "case " << i << " piece " << n;
            EXPECT_EQ(n % 2 ? 1 : 2, piece.type) << "case " << i << " piece " << n;
            // Compared only after the last push_back: texts may have moved its strings while
            // growing, so a piece has to hold its own copy of the characters and not the pointer
            // it was given.
            EXPECT_EQ(texts[n], pieces.text_of(piece)) << "case " << i << " piece " << n;
            ++n;
        }
        EXPECT_EQ(all, pieces.all_texts()) << "case " << i;
        // After clear() the same object is filled again: the new piece must get index 0 and the
        // old texts must be gone from all_texts().
        pieces.clear();
        EXPECT_TRUE(pieces.empty()) << "case " << i;
        EXPECT_EQ(pieces.begin(), pieces.end()) << "case " << i;
        pieces.push_back(LinePiece(), "again", 5);
        EXPECT_STREQ("again", pieces.text_of(pieces[0])) << "case " << i;
        // The length 6 takes in the literal's own terminating NUL, to match the one kept after
        // each text.
        EXPECT_EQ(std::string("again", 6), pieces.all_texts()) << "case " << i;
    }
    // An object that never held a piece must answer as well, here through the const methods.
    const LinePieces none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ("", none.all_texts());
}

TEST(StateColors, ReadAndWrittenLikeAnArray)
{
    StateColors colors;
    // The const reference selects the const operator[], so these reads do not go through the
    // operator that is used for writing.
    const StateColors& read = colors;
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(0u, read[s]) << "state " << s;
    colors[2] = 0;
    EXPECT_EQ(0u, read[2]);
    colors[3] = 0x112233FFu;
    // an entry set from another entry takes its colour, not its place
    colors[1] = colors[3];
    colors[3] = 0x445566FFu;
    EXPECT_EQ(0x112233FFu, read[1]);
    EXPECT_EQ(0x445566FFu, read[3]);
    EXPECT_EQ(0u, read[0]);
    EXPECT_TRUE((colors[1] & 0xFF) != 0);

    StateColors copy(colors);
    colors[1] = 7;
    EXPECT_EQ(0x112233FFu, static_cast<const StateColors&>(copy)[1]);
    std::vector<uint32_t> all(copy.begin(), copy.end());
    // Iteration covers all five states, set or not: 1 and 3 carry colours, 2 was written as 0, and
    // 0 and 4 were never written.
    EXPECT_EQ((std::vector<uint32_t>{0, 0x112233FFu, 0, 0x445566FFu, 0}), all);

    const uint32_t given[5] = {1, 2, 3, 4, 5};
    copy.assign(given);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), std::vector<uint32_t>(copy.begin(), copy.end()));
    copy.fill(9);
    EXPECT_EQ(std::vector<uint32_t>(5, 9), std::vector<uint32_t>(copy.begin(), copy.end()));
    // clear() sets the colours to 0 but still leaves five entries to iterate over.
    copy.clear();
    EXPECT_EQ(std::vector<uint32_t>(5, 0), std::vector<uint32_t>(copy.begin(), copy.end()));
}

TEST(AttributeMap, EmptyUntilAnAttributeIsAdded)
{
    AttributeMap attributes;
    const AttributeMap::Map& empty = attributes;
    EXPECT_TRUE(empty.empty());
    // Iterators compare only within one map, so find() and end() must agree on one even before an
    // attribute exists.
    EXPECT_EQ(attributes.end(), attributes.find("name"));
    EXPECT_EQ(0u, attributes.count("name"));
    // a look-up through [] inserts an empty value, as the map does
    EXPECT_EQ("", attributes["style"]);
    EXPECT_EQ(1u, attributes.count("style"));
    attributes["name"] = "n";
    ASSERT_NE(attributes.end(), attributes.find("name"));
    EXPECT_EQ("n", attributes.find("name")->second);

    AttributeMap copy(attributes);
    attributes["name"] = "changed";
    EXPECT_EQ("n", copy.find("name")->second);
    // The style entry is expected too, since the look-up through [] above left it behind with an
    // empty value.
    EXPECT_EQ((AttributeMap::Map{{"name", "n"}, {"style", ""}}), copy.map());
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.end(), copy.find("name"));

    const AttributeMap from_map(AttributeMap::Map{{"src", "a.png"}});
    EXPECT_EQ(1u, from_map.size());
    EXPECT_TRUE(AttributeMap(AttributeMap::Map()).empty());
}

} // namespace
