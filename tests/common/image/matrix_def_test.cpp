/*
 * Checks how a two-dimensional grid keeps, moves and fills its elements when it is resized, copied
 * in part or indexed out of range. Most checks start from a small grid of distinct letters and
 * compare its text form, so a misplaced element shows up as a wrong letter. Byte and string
 * elements go through resizing as well, since rows must move correctly for plain data and for
 * elements that own memory.
 */
#include "common/base/matrix_def.h"

#include <gtest/gtest.h>

#include <string>

using qorhtml::matrix;

namespace {

// The grid as text, one character per element, rows separated by '|'.
std::string dump(const matrix<char>& m)
{
    std::string out;
    for (unsigned y = 0; y < m.height(); ++y) {
        if (y)
            out += '|';
        for (unsigned x = 0; x < m.width(); ++x)
            out += m.at(x, y);
    }
    return out;
}

// A 4 x 3 grid "abcd|efgh|ijkl".
matrix<char> letters()
{
    // The letter follows from the position: x = 1, y = 2 gives 'a' + 1 + 8, which is 'j'.
    matrix<char> m(4, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            m.at(x, y) = static_cast<char>('a' + x + 4 * y);
    return m;
}

TEST(Matrix, ResizeKeepsTopLeftOverlap)
{
    struct Case {
        unsigned w, h;
        const char* want;
    };
    const Case cases[] = {
        {4, 3, "abcd|efgh|ijkl"},
        {4, 5, "abcd|efgh|ijkl|....|...."},    // only the height grows: new rows are fill
        {2, 3, "ab|ef|ij"},                    // narrower: rows move closer
        {6, 2, "abcd..|efgh.."},               // wider, fewer rows
        {6, 4, "abcd..|efgh..|ijkl..|......"}, // both grow
        {3, 4, "abc|efg|ijk|..."},             // narrower and taller
        {1, 1, "a"},
        {0, 0, ""},
        {5, 0, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new grid for each case, so that no resize builds on the one before. Width and height
        // are checked apart from the text, because 5 x 0 and 0 x 0 both print as nothing.
        matrix<char> m = letters();
        m.resize(cases[i].w, cases[i].h, '.');
        EXPECT_EQ(m.width(), cases[i].w) << "case " << i;
        EXPECT_EQ(m.height(), cases[i].h) << "case " << i;
        EXPECT_EQ(dump(m), cases[i].want) << "case " << i;
    }
}

TEST(Matrix, ResizeByteGrid)
{
    matrix<unsigned char> m(10, 5, 7);
    m.resize(10, 8, 0xFF);
    for (unsigned y = 0; y < 8; ++y)
        EXPECT_EQ(m.at(9, y), y < 5 ? 7 : 0xFF) << "row " << y;
    m.resize(4, 5, 0);
    EXPECT_EQ(m.width(), 4u);
    EXPECT_EQ(m.at(3, 4), 7);

    // narrowed to 4 x 5: each row keeps its own first four columns
    matrix<unsigned char> numbered(10, 5);
    // All 50 values differ, so a wrong row offset is noticed. The element at (3, 4) is 43 and
    // moves from index 43 to index 19; had the rows stayed in place, 19 would be read there.
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 10; ++x)
            numbered.at(x, y) = static_cast<unsigned char>(x + 10 * y);
    numbered.resize(4, 5, 0xFF);
    ASSERT_EQ(numbered.width(), 4u);
    ASSERT_EQ(numbered.height(), 5u);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_EQ(numbered.at(x, y), x + 10 * y) << "at " << x << "," << y;

    matrix<unsigned char> empty;
    empty.resize(3, 2, 9);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            EXPECT_EQ(empty.at(x, y), 9);
}

TEST(Matrix, ResizeMovesOwningElements)
{
    // Widening from 2 to 5 columns moves the element at (1, 1) from index 3 to index 6, so strings
    // have to be properly moved, not copied as raw bytes.
    matrix<std::string> m(2, 2, "long enough to live on the heap");
    m.at(1, 1) = "kept";
    m.resize(5, 3, "new");
    EXPECT_EQ(m.at(1, 1), "kept");
    EXPECT_EQ(m.at(4, 1), "new");
    EXPECT_EQ(m.at(0, 2), "new");
    m.resize(2, 2, "x");
    EXPECT_EQ(m.at(1, 1), "kept");
}

TEST(Matrix, SubRectangle)
{
    matrix<char> source = letters();
    EXPECT_EQ(dump(matrix<char>(2, 2, source, 1, 1)), "fg|jk");
    EXPECT_EQ(dump(matrix<char>(4, 3, source, 0, 0)), "abcd|efgh|ijkl");
    // a rectangle reaching past the source reads no memory outside it
    EXPECT_EQ(dump(matrix<char>(3, 2, source, 2, 2)), std::string("kl") + '\0' + '|' + std::string(3, '\0'));
    // The rectangle starts wholly outside the source, so both elements keep the zero value. The
    // expected text is built with a count because a literal would end at its first zero byte.
    EXPECT_EQ(dump(matrix<char>(2, 1, source, 9, 9)), std::string(2, '\0'));
}

// Runs the failing calls in a child process and matches its error output. The patterns contain the
// location and condition printed by the check, so they must change along with that message.
TEST(MatrixDeathTest, AtOutsideStopsTheProgram)
{
    matrix<int> m(3, 2);
    EXPECT_DEATH(m.at(3, 0), "src/base/matrix_def:90: .*x < width\\(\\)");
    EXPECT_DEATH(m.at(0, 2), "src/base/matrix_def:91: .*y < height\\(\\)");
    // A const grid without elements has width 0, so even (0, 0) is out of range.
    const matrix<int> empty;
    EXPECT_DEATH(empty.at(0, 0), "x < width\\(\\)");
}

} // namespace
