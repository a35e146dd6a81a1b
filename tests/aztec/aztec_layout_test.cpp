/*
 * Checks where modules land in the finished grid, from whole symbols down to single bits. Complete
 * symbols are compared with drawn rows or probed for the bull's eye, orientation marks and
 * reference grid, while other tests drive the coordinate mapping and the clockwise placement
 * directly. Coordinates are centred with y upward, so the grid's row 0 is the bottom one.
 * Full-range symbols also have logical coordinates that leave out the reference grid lines, and
 * their rings are placed in those.
 */
#include "aztec/src/full_symbol_matrix.h"
#include "aztec/src/generate_bit_stream.h"
#include "aztec/src/generate_bulls_eye.h"
#include "aztec/src/generate_codeword_stream.h"
#include "aztec/src/generate_single_barcode.h"
#include "aztec/src/generate_symbol_info.h"
#include "aztec/src/symbol_matrix.h"
#include "aztec/src/symbol_table.h"
#include "aztec/src/wrapping_clockwise.h"
#include "aztec_test_support.h"
#include "common/base/oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Grid = qorhtml::matrix<unsigned char>;

// Module at centred coordinates (y upward).
int moduleAt(const Grid& grid, int x, int y)
{
    // Adding half the side moves the origin to the corner: in a 15 x 15 grid, x = -7 reads column
    // 0 and x = 7 reads column 14.
    return grid.at(static_cast<unsigned>(x + static_cast<int>(grid.width() / 2)),
                   static_cast<unsigned>(y + static_cast<int>(grid.height() / 2)));
}

// Builds a symbol of a given format without the step that chooses one, so the data passed in has
// to fit. The symbol info comes first because its codeword size decides how the bit stream is cut
// into words.
Grid symbolOf(const std::string& data, bool compact, int layers, bool readerInit = false)
{
    const aztec::symbol_info info = aztec::generate_symbol_info(
        aztec::symbol_table[qortest::aztecSymbolIndex(compact, layers)], readerInit);
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    aztec::generate_bit_stream(bits, bytes, bytes + data.size());
    aztec::codeword_vector codewords;
    aztec::generate_codeword_stream(codewords, bits, static_cast<unsigned>(info.data_message.codeword_size));
    Grid grid;
    aztec::generate_single_barcode(grid, info, codewords);
    return grid;
}

TEST(AztecLayout, LetterAGoldens)
{
    struct Case {
        int readerInitialization;
        int symbol;
        std::vector<std::string> rows;
    };
    // The options hold reader initialisation and symbol choice, with -1 for unset; redundancy
    // stays unset throughout. Rows are listed top first, as the text helper returns them.
    const Case cases[] = {
        {-1,
         -1,
         {
             "...##..###....#",
             "####.##.#.###.#",
             "####......#.##.",
             "#.#############",
             "..##.......###.",
             "..##.#####.##..",
             "#..#.#...#.####",
             "#..#.#.#.#.####",
             "...#.#...#.#.##",
             "..##.#####.##..",
             "####.......##.#",
             "##.############",
             "#.....#.#....#.",
             "..#.#.####.###.",
             ".#..#.##...###.",
         }},
        {1,
         -1,
         {
             // reader initialisation: only the mode message differs
             "...##..###....#",
             "####.##.#.###.#",
             "####..#...#.##.",
             "#.#############",
             "...#.......###.",
             "..##.#####.#...",
             "#.##.#...#.####",
             "#..#.#.#.#.####",
             "...#.#...#.####",
             "..##.#####.#...",
             "####.......##.#",
             "##.############",
             "#...###..##..#.",
             "..#.#.####.###.",
             ".#..#.##...###.",
         }},
        {-1,
         2,
         {
             // full-range: reference grid through the centre
             "...##.##....####..#", "##.#.##..#..#.#..#.", "####............#..", "#.#################",
             "..##...........#...", "..##.#########.#..#", "#.##.#.......#.#.#.", "#..#.#.#####.#.#.#.",
             "..##.#.#...#.#.##..", ".#.#.#.#.#.#.#.#.#.", "...#.#.#...#.#.####", "####.#.#####.#.####",
             "####.#.......#.#...", "#.##.#########.#...", ".###...........##..", "#..################",
             "....#.#.#.....#...#", ".##..##.###.####.##", "..#....#..#..#....#",
         }},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const AztecOptions options =
            qortest::aztecOptions(cases[i].readerInitialization, cases[i].symbol, -1);
        EXPECT_EQ(qortest::aztecRows("A", &options), cases[i].rows) << "case " << i;
    }
}

TEST(AztecLayout, CompactBullsEyeAndOrientation)
{
    const Grid grid = symbolOf("\xe9\x01", true, 1);
    ASSERT_EQ(grid.width(), 15u);
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) {
            // The larger of the two distances is the same all along a square ring, so its parity
            // gives the colour: centre, 2 and 4 are dark, 1 and 3 light.
            const int distance = std::max(std::abs(x), std::abs(y));
            EXPECT_EQ(moduleAt(grid, x, y), distance % 2 == 0 ? 1 : 0) << x << "," << y;
        }
    // orientation marks on the ring at distance 5
    struct Mark {
        int x, y, value;
    };
    // Three modules per corner, 12 in all. The corners carry 3, 2, 1 and 0 dark modules clockwise
    // from the top left, so each rotation of the symbol can be told apart.
    const Mark marks[] = {
        {-5, 5, 1},  {-4, 5, 1},  {-5, 4, 1},  // top left: three dark
        {5, 5, 1},   {5, 4, 1},   {4, 5, 0},   // top right: two dark
        {5, -4, 1},  {5, -5, 0},  {4, -5, 0},  // bottom right: the one above the corner
        {-5, -5, 0}, {-4, -5, 0}, {-5, -4, 0}, // bottom left: light
    };
    for (std::size_t i = 0; i < std::size(marks); ++i)
        EXPECT_EQ(moduleAt(grid, marks[i].x, marks[i].y), marks[i].value) << "mark " << i;
}

TEST(AztecLayout, FullRangeGridAndBullsEye)
{
    const Grid grid = symbolOf("\xe9", false, 1);
    ASSERT_EQ(grid.width(), 19u);
    for (int c = -9; c <= 9; ++c) {
        // Comparing the remainder with 0 also works left of and below the centre, where an odd c
        // gives -1 and not 1.
        EXPECT_EQ(moduleAt(grid, c, 0), c % 2 == 0 ? 1 : 0) << "row 0 at " << c;
        EXPECT_EQ(moduleAt(grid, 0, c), c % 2 == 0 ? 1 : 0) << "column 0 at " << c;
    }
    for (int y = -6; y <= 6; ++y)
        for (int x = -6; x <= 6; ++x) {
            // The axes need no exception here: on them the distance equals the absolute
            // coordinate, so rings and reference grid ask for the same colour.
            const int distance = std::max(std::abs(x), std::abs(y));
            EXPECT_EQ(moduleAt(grid, x, y), distance % 2 == 0 ? 1 : 0) << x << "," << y;
        }
}

TEST(AztecLayout, LargestSymbolKeepsGridLinesFree)
{
    // The 1400 bytes mix varied content with a long stretch of zeros, so data modules running over
    // a line would break its strict alternation.
    const std::string data = qortest::sampleBytes(1200, 5) + std::string(200, '\0');
    const Grid grid = symbolOf(data, false, 32);
    ASSERT_EQ(grid.width(), 151u);
    // Reference lines lie at every multiple of 16 from the centre. With the edge at 75, the
    // outermost are at -64 and 64, nine in each direction.
    for (int line = -64; line <= 64; line += 16)
        for (int c = -75; c <= 75; ++c) {
            if (c % 16 == 0)
                continue;
            EXPECT_EQ(moduleAt(grid, c, line), c % 2 == 0 ? 1 : 0) << "row " << line << " at " << c;
            EXPECT_EQ(moduleAt(grid, line, c), c % 2 == 0 ? 1 : 0) << "column " << line << " at " << c;
        }
}

TEST(AztecLayout, PhysicalCoordinates)
{
    struct Case {
        int logical, physical;
    };
    // No logical coordinate maps to a multiple of 16, as those lines belong to the reference grid.
    // On the positive side 0 already moves to 1, and each further 15 modules skip one more line:
    // 70 becomes 70 + 1 + 4 = 75. The negative side starts at -1 without a shift, so -15 stays and
    // -16 becomes -17.
    const Case cases[] = {{0, 1},     {14, 15},   {15, 17},   {29, 31},   {30, 33}, {-1, -1},
                          {-15, -15}, {-16, -17}, {-30, -31}, {-31, -33}, {70, 75}, {-71, -75}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(aztec::full_symbol_matrix::physical(cases[i].logical), cases[i].physical) << "case " << i;
}

TEST(AztecLayout, BullsEyeBits)
{
    struct Case {
        bool compact;
        std::size_t count;
        std::size_t dark;
    };
    // The compact eye is a full 9 x 9 square with dark rings of 1, 16 and 32 modules. The
    // full-range eye is 13 x 13 without the centre row and column, 169 - 25 = 144, so its dark
    // rings of 16, 32 and 48 lose four modules each.
    const Case cases[] = {{true, 81, 1 + 16 + 32}, {false, 144, 12 + 28 + 44}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const aztec::symbol_info info =
            aztec::generate_symbol_info(aztec::symbol_table[cases[i].compact ? 0 : 1], false);
        aztec::bit_vector bits;
        aztec::generate_bulls_eye(bits, info);
        EXPECT_EQ(bits.size(), cases[i].count) << "case " << i;
        EXPECT_EQ(std::size_t(std::count(bits.begin(), bits.end(), 1)), cases[i].dark) << "case " << i;
    }
}

TEST(AztecLayout, RingOrder)
{
    struct Case {
        int layerWidth, firstHeight;
        std::size_t bits;
        std::size_t index;
        int x, y;
    };
    // A ring starts one module right of its top left corner column and ends in that corner. In a
    // layer two modules wide the bits go in pairs, inner before outer: index 0 is at (-5, 6) and
    // index 1 at (-5, 7). Height 15 and width 2 need 15 * 15 - 11 * 11 = 104 bits. Height 1 is the
    // single centre module, and the next ring of 8 follows.
    const Case cases[] = {
        {1, 11, 40, 0, -4, 5},   {1, 11, 40, 9, 5, 5},     {1, 11, 40, 10, 5, 4},  {1, 11, 40, 19, 5, -5},
        {1, 11, 40, 29, -5, -5}, {1, 11, 40, 39, -5, 5},   {2, 15, 104, 0, -5, 6}, {2, 15, 104, 1, -5, 7},
        {2, 15, 104, 2, -4, 6},  {2, 15, 104, 103, -7, 7}, {1, 1, 9, 0, 0, 0},     {1, 1, 9, 1, 0, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Grid grid(15, 15, 0);
        aztec::symbol_matrix matrix(grid);
        aztec::bit_vector bits(c.bits, 0);
        bits[c.index] = 1;
        aztec::wrapping_clockwise(matrix, bits, c.layerWidth, c.firstHeight);
        EXPECT_EQ(moduleAt(grid, c.x, c.y), 1) << "case " << i;
        // Exactly one dark module in all 225 shows that the bit is neither lost nor written twice.
        EXPECT_EQ(std::count(grid.data(), grid.data() + 225, 1), 1) << "case " << i;
    }
}

TEST(AztecLayout, PlacingTwiceGivesTheSameGrid)
{
    const aztec::symbol_info info = aztec::generate_symbol_info(aztec::symbol_table[7], false);
    const std::string data = qortest::sampleBytes(40, 3);
    aztec::bit_vector bits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    aztec::generate_bit_stream(bits, bytes, bytes + data.size());
    aztec::codeword_vector codewords;
    // Index 7 is the full-range symbol with four layers, whose codewords have 8 bits.
    aztec::generate_codeword_stream(codewords, bits, 8);
    Grid once;
    aztec::generate_single_barcode(once, info, codewords);
    Grid twice = once;
    aztec::full_symbol_matrix matrix(twice);
    aztec::bit_vector eye;
    aztec::generate_bulls_eye(eye, info);
    // Width 1 and first height 2 are the full-range eye's own values. In logical coordinates the
    // innermost ring is 2 x 2, since the centre row and column are left out.
    aztec::wrapping_clockwise(matrix, eye, 1, 2);
    EXPECT_TRUE(std::equal(once.data(), once.data() + 31 * 31, twice.data()));
}

TEST(AztecLayoutDeathTest, PlacementOutsideTheGridStops)
{
    Grid grid(5, 5, 0);
    aztec::symbol_matrix matrix(grid);
    // A 5 x 5 grid spans -2 to 2 on both axes, so -3 and 3 are the first positions outside it.
    EXPECT_DEATH(matrix.set(-3, 0, 1), "xt >= 0");
    EXPECT_DEATH(matrix.set(0, -3, 1), "yt >= 0");
    EXPECT_DEATH(matrix.set(3, 0, 1), "x < width\\(\\)");
    // From height 1 the rings take 1 and then 8 bits, so only totals such as 1 or 9 close a ring;
    // 5 stops in the middle of the second.
    EXPECT_DEATH(aztec::wrapping_clockwise(matrix, aztec::bit_vector(5, 1), 1, 1), "bits end with a ring");
}

} // namespace
