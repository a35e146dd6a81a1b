/*
 * Checks how a box gets its margins, paddings, borders and radii from a table of declared texts,
 * with one row per state and one column per property. Small helpers build lists of declarations,
 * parsedBox turns a list into such a table and parses it, and the cases compare the result with
 * expected numbers. The steps have an order: parse first, then resolve percentages against a width
 * and height, then zoom into metrics. Sides are indexed top, right, bottom, left.
 */
#include "common/geometry/css_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qorhtml {
namespace {

// One declaration of the table; state kAll stands for a rule without pseudo-class, which is in
// force in all five state rows.
constexpr int kAll = -1;
// The value is a borrowed pointer, so the text must outlive the declaration; the string literals
// used here do.
struct Decl {
    int state;
    CSS::Property property;
    const char* value;
};

// Later declarations win because they overwrite the same cell: "solid" for all states followed by
// "none" for state 4 leaves "solid" in rows 0 to 3 and "none" in row 4.
CSSBox parsedBox(const std::vector<Decl>& decls)
{
    // The empty initialiser makes every cell null, which stands for a property that was not
    // declared.
    const char* table[CSS::kStateCount][CSS::kPropertyCount] = {};
    for (const Decl& d : decls) {
        for (int state = 0; state < CSS::kStateCount; ++state) {
            if (d.state == kAll || d.state == state)
                table[state][d.property] = d.value;
        }
    }
    CSSBox box;
    box.parse_border(table);
    return box;
}

// Every side solid in all states, then `more` (which may override a state's style).
std::vector<Decl> solid(const std::vector<Decl>& more = {})
{
    std::vector<Decl> decls = {{kAll, CSS::BORDER_TOP_STYLE, "solid"},
                               {kAll, CSS::BORDER_RIGHT_STYLE, "solid"},
                               {kAll, CSS::BORDER_BOTTOM_STYLE, "solid"},
                               {kAll, CSS::BORDER_LEFT_STYLE, "solid"}};
    // The extra declarations must come last; put first, they would be overwritten by the four
    // solid styles.
    decls.insert(decls.end(), more.begin(), more.end());
    return decls;
}

// Only "style" and "width" are tested for, so another word, a misspelt one included, yields colour
// declarations.
std::vector<Decl> allSides(const char* what, const char* value, int state = kAll)
{
    const std::string w(what);
    if (w == "style")
        return {{state, CSS::BORDER_TOP_STYLE, value},
                {state, CSS::BORDER_RIGHT_STYLE, value},
                {state, CSS::BORDER_BOTTOM_STYLE, value},
                {state, CSS::BORDER_LEFT_STYLE, value}};
    if (w == "width")
        return {{state, CSS::BORDER_TOP_WIDTH, value},
                {state, CSS::BORDER_RIGHT_WIDTH, value},
                {state, CSS::BORDER_BOTTOM_WIDTH, value},
                {state, CSS::BORDER_LEFT_WIDTH, value}};
    return {{state, CSS::BORDER_TOP_COLOR, value},
            {state, CSS::BORDER_RIGHT_COLOR, value},
            {state, CSS::BORDER_BOTTOM_COLOR, value},
            {state, CSS::BORDER_LEFT_COLOR, value}};
}

// Keeps the order of the parts, so a later part overrides an earlier one for the same state and
// property.
std::vector<Decl> join(std::initializer_list<std::vector<Decl>> parts)
{
    std::vector<Decl> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An undeclared border has a raw width of 3 but a drawn width of 0, because no style is in force.
// In the same way the stored colour entry is 256, while border_color gives 0.
TEST(CSSBox, DefaultBox)
{
    const CSSBox box;
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(box.margins[side].unit, 0);
        EXPECT_EQ(box.border_widths[side].unit, 0);
        EXPECT_EQ(box.paddings[side].unit, 0);
        EXPECT_EQ(box.raw_border_width(side), 3);
        EXPECT_EQ(box.border_width(side), 0);
        for (int state = 0; state < CSS::kStateCount; ++state) {
            EXPECT_EQ(box.border_colors[state][side], 256u);
            EXPECT_EQ(box.border_styles[state][side], 0u);
            EXPECT_EQ(box.border_color(side, state), 0u);
        }
    }
    EXPECT_EQ(box.auto_margins, 0);
}

// Unit 0 is an unset side, 1 a length and 2 a percentage, which has no pixels until resolve runs.
// A horizontal "auto" leaves its side unset and is recorded in auto_margins instead: 3 when only
// the left side is auto, 2 when both are, 1 when only the right is, 0 when neither is.
TEST(CSSBox, MarginsAndPaddings)
{
    struct Case {
        std::vector<Decl> decls;
        int unit[4];
        int pixels[4];
        int autoMargins;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {{{kAll, CSS::MARGIN_LEFT, "auto"}}, {0, 0, 0, 0}, {0, 0, 0, 0}, 3},
        {{{kAll, CSS::MARGIN_LEFT, "auto"}, {kAll, CSS::MARGIN_RIGHT, "auto"}},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         2},
        {{{kAll, CSS::MARGIN_LEFT, "auto"}, {kAll, CSS::MARGIN_RIGHT, "7px"}}, {0, 1, 0, 0}, {0, 7, 0, 0}, 3},
        {{{kAll, CSS::MARGIN_LEFT, "5px"}, {kAll, CSS::MARGIN_RIGHT, "auto"}}, {0, 0, 0, 1}, {0, 0, 0, 5}, 1},
        {{{kAll, CSS::MARGIN_LEFT, "5px"}, {kAll, CSS::MARGIN_RIGHT, "6"}}, {0, 1, 0, 1}, {0, 6, 0, 5}, 0},
        {{{kAll, CSS::MARGIN_RIGHT, "auto"}}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
        {{{kAll, CSS::MARGIN_RIGHT, "6px"}}, {0, 1, 0, 0}, {0, 6, 0, 0}, 0},
        // "auto" is only special horizontally; vertically it is 0 pixels. "4em" is 4 pixels.
        {{{kAll, CSS::MARGIN_TOP, "auto"}, {kAll, CSS::MARGIN_BOTTOM, "4em"}}, {1, 0, 1, 0}, {0, 0, 4, 0}, 0},
        {{{kAll, CSS::MARGIN_TOP, "10%"}}, {2, 0, 0, 0}, {0, 0, 0, 0}, 0},
        // Keyword tests are case-sensitive: "AUTO" is a length of 0 pixels.
        {{{kAll, CSS::MARGIN_LEFT, "AUTO"}}, {0, 0, 0, 1}, {0, 0, 0, 0}, 0},
        // Only the normal row counts for margins.
        {{{2, CSS::MARGIN_LEFT, "auto"}, {2, CSS::MARGIN_TOP, "9px"}}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSSBox box = parsedBox(cases[i].decls);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(box.margins[side].unit, cases[i].unit[side]) << "case " << i << " side " << side;
            EXPECT_EQ(box.margins[side].pixels, cases[i].pixels[side]) << "case " << i << " side " << side;
        }
        EXPECT_EQ(box.auto_margins, cases[i].autoMargins) << "case " << i;
    }

    const CSSBox padded = parsedBox({{kAll, CSS::PADDING_TOP, "1px"},
                                     {kAll, CSS::PADDING_RIGHT, "2"},
                                     {kAll, CSS::PADDING_BOTTOM, "3em"},
                                     {kAll, CSS::PADDING_LEFT, "4%"}});
    // Paddings are checked by number rather than pixels, because a percentage has its number
    // before any resolving: "4%" is unit 2, number 4.
    const int unit[4] = {1, 1, 1, 2};
    const int number[4] = {1, 2, 3, 4};
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(padded.paddings[side].unit, unit[side]) << "side " << side;
        EXPECT_EQ(padded.paddings[side].number, number[side]) << "side " << side;
    }
}

// Colours are packed as red, green, blue, alpha from the high byte down, so opaque black is
// 0x000000FF and 0 is fully transparent, the value expected where nothing is drawn. Light and dark
// sides of outset and inset move 40 percent towards white or black: for red, a zero channel rises
// to 0x66 (102 of 255) on the light side and the full one falls to 0x99 (153) on the dark side.
TEST(CSSBox, BorderWidthsAndColours)
{
    const uint32_t red = 0xFF0000FF, blue = 0x0000FFFF, black = 0x000000FF, white = 0xFFFFFFFF;
    struct Case {
        std::vector<Decl> decls;
        int state;
        int widths[4]; // border_width, top right bottom left
        uint32_t colors[4];
    };
    const Case cases[] = {
        // Declared solid without width or colour: 3 pixels of opaque black.
        {solid(), 0, {3, 3, 3, 3}, {black, black, black, black}},
        {allSides("style", "none"), 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Only none, solid, outset and inset are styles: "dashed" leaves the style undeclared.
        {join({allSides("style", "dashed"), allSides("width", "2px")}), 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {solid(join({allSides("width", "2px"), allSides("color", "red")})),
         0,
         {2, 2, 2, 2},
         {red, red, red, red}},
        {solid(allSides("width", "0px")), 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {solid(allSides("color", "transparent")), 0, {3, 3, 3, 3}, {0, 0, 0, 0}},
        // A focus-only style needs the normal style too.
        {{{2, CSS::BORDER_TOP_STYLE, "solid"}}, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Outset lightens top and left and darkens right and bottom; inset the reverse.
        {join({allSides("style", "outset"), allSides("color", "white"), allSides("width", "1px")}),
         0,
         {1, 1, 1, 1},
         {white, 0x999999FF, 0x999999FF, white}},
        {join({allSides("style", "inset"), allSides("color", "white")}),
         0,
         {3, 3, 3, 3},
         {0x999999FF, white, white, 0x999999FF}},
        {join({allSides("style", "outset"), allSides("color", "red")}),
         0,
         {3, 3, 3, 3},
         {0xFF6666FF, 0x990000FF, 0x990000FF, 0xFF6666FF}},
        {join({allSides("style", "outset"), allSides("color", "transparent")}),
         0,
         {3, 3, 3, 3},
         {0, 0, 0, 0}},
        // Per-state styles and colours: the active row says inset blue.
        {solid(join({allSides("color", "red"), allSides("style", "inset", 1), allSides("color", "blue", 1)})),
         1,
         {3, 3, 3, 3},
         {0x000099FF, 0x6666FFFF, 0x6666FFFF, 0x000099FF}},
        {solid(join({allSides("color", "red"), allSides("color", "blue", 3)})),
         3,
         {3, 3, 3, 3},
         {blue, blue, blue, blue}},
        {solid(allSides("color", "red")), 2, {3, 3, 3, 3}, {red, red, red, red}},
        // Disabled "none": nothing drawn in state 4, the width follows the normal style.
        {solid(allSides("style", "none", 4)), 4, {3, 3, 3, 3}, {0, 0, 0, 0}},
        // A style text that is no keyword leaves that state's code undeclared: nothing drawn.
        {solid(allSides("style", "double", 4)), 4, {3, 3, 3, 3}, {0, 0, 0, 0}},
        // Mixed sides.
        {{{kAll, CSS::BORDER_LEFT_STYLE, "solid"},
          {kAll, CSS::BORDER_LEFT_WIDTH, "4px"},
          {kAll, CSS::BORDER_LEFT_COLOR, "#0f0"},
          {kAll, CSS::BORDER_TOP_WIDTH, "9px"}},
         0,
         {0, 0, 0, 4},
         {0, 0, 0, 0x00FF00FF}},
        // A width in another state's row does not count: widths come from the normal row.
        {solid(allSides("width", "8px", 1)), 1, {3, 3, 3, 3}, {black, black, black, black}},
        // States outside 0-4 carry no pseudo-class and read as the normal state.
        {solid(join({allSides("color", "red"), allSides("color", "blue", 4)})),
         7,
         {3, 3, 3, 3},
         {red, red, red, red}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSSBox box = parsedBox(cases[i].decls);
        // The state goes into the colours only; border_width takes none, so the layout does not
        // shift when the state changes.
        const BorderColors colors(box, cases[i].state);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(box.border_width(side), cases[i].widths[side]) << "case " << i << " side " << side;
            EXPECT_EQ(colors.colors[side], cases[i].colors[side])
                << "case " << i << " side " << side << std::hex << " got 0x" << colors.colors[side];
        }
    }
    // Sides outside 0 to 3 read as 0. The real sides of this box are 3 pixels wide, so the 0
    // cannot come from a missing style.
    const CSSBox box = parsedBox(solid());
    EXPECT_EQ(box.border_width(-1), 0);
    EXPECT_EQ(box.border_width(4), 0);
    EXPECT_EQ(box.border_color(4, 0), 0u);
}

// The width request comes first and the height request second, each as a mode and a size. 10% on
// top is taken from the height, 200, and gives 20; on the right it is taken from the width, 400,
// and gives 40. The level of a side repeats the mode of the request it was resolved against: 1 for
// top, 2 for right.
TEST(CSSBox, ResolveTakesVerticalSidesFromHeight)
{
    // The solid styles matter for the border checks: without a style border_width would read 0
    // whatever the percentage.
    CSSBox box = parsedBox(solid({{kAll, CSS::MARGIN_TOP, "10%"},
                                  {kAll, CSS::MARGIN_RIGHT, "10%"},
                                  {kAll, CSS::MARGIN_BOTTOM, "10%"},
                                  {kAll, CSS::MARGIN_LEFT, "10%"},
                                  {kAll, CSS::PADDING_TOP, "5%"},
                                  {kAll, CSS::PADDING_LEFT, "5%"},
                                  {kAll, CSS::PADDING_RIGHT, "6px"},
                                  {kAll, CSS::BORDER_BOTTOM_WIDTH, "1%"},
                                  {kAll, CSS::BORDER_RIGHT_WIDTH, "1%"}}));
    box.resolve({2, 400}, {1, 200});
    EXPECT_EQ(box.margins[0].pixels, 20);
    EXPECT_EQ(box.margins[0].level, 1);
    EXPECT_EQ(box.margins[1].pixels, 40);
    EXPECT_EQ(box.margins[1].level, 2);
    EXPECT_EQ(box.margins[2].pixels, 20);
    EXPECT_EQ(box.margins[3].pixels, 40);
    EXPECT_EQ(box.paddings[0].pixels, 10);
    EXPECT_EQ(box.paddings[3].pixels, 20);
    EXPECT_EQ(box.paddings[1].pixels, 6);
    EXPECT_EQ(box.border_width(2), 2);
    EXPECT_EQ(box.border_width(1), 4);

    // A request without limit leaves percentages without pixels.
    box.resolve({0, 400}, {0, 200});
    // The same box is resolved again, so the earlier results must be replaced: the right border
    // goes from 4 to 0 and the level from 2 to 0.
    EXPECT_EQ(box.margins[1].level, 0);
    EXPECT_EQ(box.border_width(1), 0);
}

// Zoomed lengths round to the nearest pixel, halves going up: at 1.5, 3 becomes 4.5 and then 5,
// and 7 becomes 10.5 and then 11. Percentages use the width for the horizontal radius and the
// height for the vertical one, so 50% in a 200 by 100 box is 100 and 50 at either zoom.
TEST(CSSBox, RadiiAndZoomedMetrics)
{
    const std::vector<Decl> rounded = solid(join({
        allSides("width", "3px"),
        {{kAll, CSS::BORDER_TOP_LEFT_RADIUS, "10px 20px"},
         {kAll, CSS::BORDER_TOP_RIGHT_RADIUS, "10px"},
         {kAll, CSS::BORDER_BOTTOM_RIGHT_RADIUS, "50%"},
         {kAll, CSS::BORDER_BOTTOM_LEFT_RADIUS, "7px 3px 25%"}}, // the vertical radius follows the last space
    }));
    struct Case {
        std::vector<Decl> decls;
        SizeRequest width, height; // mode -1: not resolved
        float zoom;
        // Four widths, then eight radii as horizontal and vertical pairs, clockwise from the top
        // left corner. A single declared value serves both radii of its corner.
        int want[12];
    };
    const Case cases[] = {
        {rounded, {2, 200}, {2, 100}, 1.0f, {3, 3, 3, 3, 10, 20, 10, 10, 100, 50, 7, 25}},
        // Pixel radii zoom; percentages resolved against device pixels do not.
        {rounded, {2, 200}, {2, 100}, 1.5f, {5, 5, 5, 5, 15, 30, 15, 15, 100, 50, 11, 25}},
        {rounded, {-1, 0}, {-1, 0}, 1.5f, {5, 5, 5, 5, 15, 30, 15, 15, 0, 0, 11, 0}},
        {rounded, {0, 200}, {0, 100}, 1.0f, {3, 3, 3, 3, 10, 20, 10, 10, 0, 0, 7, 0}},
        // Radii without borders; widths only where a style draws.
        {{{kAll, CSS::BORDER_TOP_LEFT_RADIUS, "4px"}, {kAll, CSS::BORDER_TOP_WIDTH, "2px"}},
         {-1, 0},
         {-1, 0},
         1.5f,
         {0, 0, 0, 0, 6, 6, 0, 0, 0, 0, 0, 0}},
        {solid(), {-1, 0}, {-1, 0}, 1.5f, {5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {solid(allSides("width", "1px")), {-1, 0}, {-1, 0}, 1.5f, {2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {solid(allSides("width", "1px")), {-1, 0}, {-1, 0}, 1.0f, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Huge lengths saturate instead of overflowing.
        {solid(join(
             {allSides("width", "4000000000px"), {{kAll, CSS::BORDER_TOP_LEFT_RADIUS, "2000000000px"}}})),
         {-1, 0},
         {-1, 0},
         1.5f,
         {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0, 0, 0, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSSBox box = parsedBox(cases[i].decls);
        // Resolving has to come before the metrics are built, since they are computed from the
        // pixels. Skipping it leaves percentage radii at 0, as the third case expects.
        if (cases[i].width.mode >= 0)
            box.resolve(cases[i].width, cases[i].height);
        const BorderMetrics metrics(box, cases[i].zoom);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(metrics.widths[k], cases[i].want[k]) << "case " << i << " width " << k;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(metrics.radii[k], cases[i].want[4 + k]) << "case " << i << " radius " << k;
    }
}

// Equality covers parsed values, not texts: "10" and "10em" are both 10 pixels, "red" and "#f00"
// the same colour. It also looks beyond the normal state, so a style in state 3 or a colour in
// state 4 makes boxes differ.
TEST(CSSBox, Equality)
{
    struct Case {
        std::vector<Decl> a, b;
        bool equal;
    };
    // In the last case the margins of both boxes are alike, unit 0 and 0 pixels, since "auto"
    // leaves its side unset; only auto_margins, 3 against 1, tells them apart.
    const Case cases[] = {
        {{}, {}, true},
        {{{kAll, CSS::MARGIN_TOP, "10px"}}, {{kAll, CSS::MARGIN_TOP, "10px"}}, true},
        {{{kAll, CSS::MARGIN_TOP, "10"}}, {{kAll, CSS::MARGIN_TOP, "10em"}}, true},
        // A percentage equals nothing, not even itself: resolving writes block-specific pixels.
        {{{kAll, CSS::MARGIN_TOP, "10%"}}, {{kAll, CSS::MARGIN_TOP, "10%"}}, false},
        {{{kAll, CSS::BORDER_TOP_LEFT_RADIUS, "50%"}}, {{kAll, CSS::BORDER_TOP_LEFT_RADIUS, "50%"}}, false},
        {{{kAll, CSS::MARGIN_TOP, "0px"}}, {}, false}, // unset differs from 0 pixels
        {{{kAll, CSS::PADDING_LEFT, "1px"}}, {{kAll, CSS::PADDING_LEFT, "2px"}}, false},
        {solid(allSides("color", "red")), solid(allSides("color", "red")), true},
        {solid(allSides("color", "red")), solid(allSides("color", "#f00")), true},
        {solid(allSides("color", "red")), solid(allSides("color", "blue")), false},
        {solid(), solid(allSides("style", "inset", 3)), false},
        {solid(allSides("color", "red", 4)), solid(), false},
        {{{kAll, CSS::MARGIN_LEFT, "auto"}}, {{kAll, CSS::MARGIN_RIGHT, "auto"}}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSSBox a = parsedBox(cases[i].a);
        const CSSBox b = parsedBox(cases[i].b);
        EXPECT_EQ(a == b, cases[i].equal) << "case " << i;
        // Compared both ways round, so that an operator that examined just one operand for a
        // percentage would be noticed.
        EXPECT_EQ(b == a, cases[i].equal) << "case " << i;
    }
}

// A null table means that nothing was declared. Comparing with a default box works because neither
// holds a percentage, which would make even identical boxes unequal.
TEST(CSSBox, NullTableLeavesTheDefaults)
{
    CSSBox box;
    box.parse_border(nullptr);
    EXPECT_TRUE(box == CSSBox());
}

} // namespace
} // namespace qorhtml
