/*
 * Checks the lookup from property names to numbers and the expansion of shorthand declarations
 * into the single properties they stand for. The name tests fix the numbering itself, one name at
 * a time, in lower and upper case. The expansion tests share one table layout and one checking
 * function, which expands a copy of the input, looks up the listed properties and then expands
 * again to see that nothing moves. The tables also record which value wins when a shorthand and
 * one of its parts are both declared.
 */
#include "common/css/css_property.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qorhtml {
namespace {

TEST(CssProperty, NumbersOfAllNames)
{
    // The position in this list plus one is the expected number, so order matters. It is not
    // purely alphabetical: border-image-source stands before border-image-slice, and sorting the
    // list would break the test.
    const char* const kNames[] = {"background-color",
                                  "background-image",
                                  "background-position",
                                  "background-repeat",
                                  "background-size",
                                  "border",
                                  "border-bottom",
                                  "border-bottom-color",
                                  "border-bottom-left-radius",
                                  "border-bottom-right-radius",
                                  "border-bottom-style",
                                  "border-bottom-width",
                                  "border-color",
                                  "border-image",
                                  "border-image-source",
                                  "border-image-slice",
                                  "border-image-width",
                                  "border-image-outset",
                                  "border-image-repeat",
                                  "border-left",
                                  "border-left-color",
                                  "border-left-style",
                                  "border-left-width",
                                  "border-radius",
                                  "border-right",
                                  "border-right-color",
                                  "border-right-style",
                                  "border-right-width",
                                  "border-spacing",
                                  "border-style",
                                  "border-top",
                                  "border-top-color",
                                  "border-top-left-radius",
                                  "border-top-right-radius",
                                  "border-top-style",
                                  "border-top-width",
                                  "border-width",
                                  "bottom",
                                  "box-sizing",
                                  "color",
                                  "display",
                                  "font",
                                  "font-family",
                                  "font-size",
                                  "font-stretch",
                                  "font-style",
                                  "font-weight",
                                  "height",
                                  "left",
                                  "line-height",
                                  "margin",
                                  "margin-bottom",
                                  "margin-left",
                                  "margin-right",
                                  "margin-top",
                                  "overflow",
                                  "padding",
                                  "padding-bottom",
                                  "padding-left",
                                  "padding-right",
                                  "padding-top",
                                  "page-break-after",
                                  "position",
                                  "right",
                                  "table-layout",
                                  "text-align",
                                  "text-decoration",
                                  "text-overflow",
                                  "top",
                                  "vertical-align",
                                  "visibility",
                                  "white-space",
                                  "width",
                                  "word-break",
                                  "word-wrap",
                                  "z-index"};
    // Number 0 means "no such property", so kPropertyCount is one larger than the count of names.
    // The check stops the build when a property is added without a name here.
    static_assert(sizeof kNames / sizeof kNames[0] == CSS::kPropertyCount - 1, "one name per property");
    for (int i = 0; i < CSS::kPropertyCount - 1; ++i) {
        std::string upper = kNames[i];
        // toupper is defined only for EOF and values that fit an unsigned char, hence the cast for
        // platforms where char is signed.
        for (char& c : upper)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // The lower-case and the upper-case spelling must give the same number, because CSS
        // property names ignore case.
        EXPECT_EQ(css_property(kNames[i]), i + 1) << "name " << kNames[i];
        EXPECT_EQ(css_property(upper), i + 1) << "name " << upper;
    }
}

TEST(CssProperty, RejectedNames)
{
    struct Case {
        std::string in;
        int want;
    };
    // The first two rows are accepted names in other spellings; the rest must give 0, among them
    // near misses one character too short or too long. The name with the byte 0xC4 has the same
    // length as "width". Its literal is split because a hex escape takes in each hex digit that
    // follows, and the d of "dth" is one.
    const Case cases[] = {
        {"WIDTH", 73},
        {"Border-Top-Color", 32},
        {"width ", 0},
        {" width", 0},
        {"widt", 0},
        {"widths", 0},
        {"-webkit-border-radius", 0},
        {"", 0},
        {"border_top", 0},
        {"w\xC4"
         "dth",
         0},
        {"z-index-", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(css_property(cases[i].in), cases[i].want) << "case " << i;
}

// The checked properties after expansion; a null value means "absent".
struct Case {
    // A map holds one value per property and does not record the order in which the declarations
    // were written, so precedence between a shorthand and its parts has to follow from fixed
    // rules.
    CSS::Declarations in;
    // Properties left out of this list are not checked, so an unexpected extra entry goes
    // unnoticed unless it is listed here with a null value.
    std::vector<std::pair<CSS::Property, const char*>> want;
};

// Runs each case on its own and reports by case index and property number, going on after a
// failure. The count is passed along because the array arrives as a plain pointer.
void checkExpansion(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // expand_declarations works in place, so it gets a copy and the constant table stays as it
        // is.
        CSS::Declarations map = cases[i].in;
        expand_declarations(map);
        for (const auto& [property, value] : cases[i].want) {
            auto found = map.find(property);
            if (!value)
                EXPECT_TRUE(found == map.end()) << "case " << i << " property " << property;
            else if (found == map.end())
                ADD_FAILURE() << "case " << i << " property " << property << " missing";
            else
                EXPECT_EQ(found->second, value) << "case " << i << " property " << property;
        }
        // The shorthand stays in the map next to its parts, so a second pass reads it again. The
        // result must be the same: line-height 20px taken from a font value, for example, is by
        // then an explicit entry and has to survive.
        CSS::Declarations again = map;
        expand_declarations(again);
        EXPECT_EQ(again, map) << "case " << i << " is not stable under repetition";
    }
}

// The font shorthand overwrites explicit style and size values, but an explicit line-height is
// kept: 1.5 wins over the 20px in "14px/20px". Parts that the shorthand does not name get
// defaults, which are normal for style, weight, stretch and line-height, 12px for the size and
// times for the family.
TEST(CssProperty, FontShorthand)
{
    // Words are taken by their place as well as their meaning. In "bold 700" the first is the
    // weight and 700 then becomes the size, not a second weight. With "12px Arial sans-serif" the
    // last word ends up as the family, while "Arial,sans-serif" without a space stays whole.
    // Keywords are matched with case, so "Bold" becomes a family name and "Inherit" is kept as a
    // value, whereas a lower-case "inherit" removes the entry.
    const Case cases[] = {
        {{{CSS::FONT, "italic bold 14px/20px Arial"}},
         {{CSS::FONT_STYLE, "italic"},
          {CSS::FONT_WEIGHT, "bold"},
          {CSS::FONT_SIZE, "14px"},
          {CSS::LINE_HEIGHT, "20px"},
          {CSS::FONT_FAMILY, "Arial"},
          {CSS::FONT_STRETCH, "normal"},
          {CSS::FONT, "italic bold 14px/20px Arial"}}},
        {{{CSS::FONT, "italic bold 14px/20px Arial"}, {CSS::LINE_HEIGHT, "1.5"}},
         {{CSS::LINE_HEIGHT, "1.5"}}},
        {{{CSS::FONT, "oblique lighter condensed 9pt x"},
          {CSS::FONT_SIZE, "30px"},
          {CSS::FONT_STYLE, "normal"}},
         {{CSS::FONT_STYLE, "oblique"},
          {CSS::FONT_WEIGHT, "lighter"},
          {CSS::FONT_STRETCH, "condensed"},
          {CSS::FONT_SIZE, "9pt"},
          {CSS::LINE_HEIGHT, "normal"}}},
        {{{CSS::FONT, "12px 'Times New Roman'"}}, {{CSS::FONT_FAMILY, "Times New Roman"}}},
        {{{CSS::FONT, "12px Arial,sans-serif"}}, {{CSS::FONT_FAMILY, "Arial,sans-serif"}}},
        {{{CSS::FONT, "12px Arial sans-serif"}}, {{CSS::FONT_FAMILY, "sans-serif"}}},
        {{{CSS::FONT, "normal 12px"}}, {{CSS::FONT_FAMILY, "normal"}, {CSS::FONT_STYLE, "normal"}}},
        {{{CSS::FONT, "bold 700"}}, {{CSS::FONT_WEIGHT, "bold"}, {CSS::FONT_SIZE, "700"}}},
        {{{CSS::FONT, "Bold"}},
         {{CSS::FONT_WEIGHT, "normal"}, {CSS::FONT_FAMILY, "Bold"}, {CSS::FONT_SIZE, "12px"}}},
        {{{CSS::FONT, ""}}, {{CSS::FONT_FAMILY, "times"}, {CSS::FONT_SIZE, "12px"}}},
        {{{CSS::FONT_SIZE, "inherit"}, {CSS::COLOR, "red"}},
         {{CSS::FONT_SIZE, nullptr}, {CSS::COLOR, "red"}}},
        {{{CSS::FONT_SIZE, "Inherit"}}, {{CSS::FONT_SIZE, "Inherit"}}},
    };
    // The array size has to be worked out here, where the type still carries it.
    checkExpansion(cases, sizeof cases / sizeof cases[0]);
}

// Expansion goes from the general to the specific: border is first spread to the four sides,
// replacing side values already there, and each side is then split into width, style and colour.
// border-color, border-style and border-width are applied after that, so border-color: blue beats
// the red inside border, while an explicit border-top-color does not.
TEST(CssProperty, BorderShorthands)
{
    // Within a side, words are sorted by kind, and of two of the same kind the later one stays:
    // "none 3px inset 4px #fff" gives inset, 4px and #fff. A word recognised as neither width nor
    // style counts as the colour. That is the expected outcome for "dashed" and for "Solid", since
    // style words are matched with case, and the style is then left absent.
    const Case cases[] = {
        {{{CSS::BORDER, "2px solid red"}, {CSS::BORDER_TOP_COLOR, "blue"}},
         {{CSS::BORDER_TOP, "2px solid red"},
          {CSS::BORDER_TOP_COLOR, "red"},
          {CSS::BORDER_LEFT_WIDTH, "2px"},
          {CSS::BORDER_BOTTOM_STYLE, "solid"},
          {CSS::BORDER_RIGHT_COLOR, "red"}}},
        {{{CSS::BORDER, "2px solid red"}, {CSS::BORDER_COLOR, "blue"}},
         {{CSS::BORDER_TOP_COLOR, "blue"},
          {CSS::BORDER_RIGHT_COLOR, "blue"},
          {CSS::BORDER_BOTTOM_COLOR, "blue"},
          {CSS::BORDER_LEFT_COLOR, "blue"}}},
        {{{CSS::BORDER, "dashed 1px"}},
         {{CSS::BORDER_TOP_WIDTH, "1px"},
          {CSS::BORDER_TOP_COLOR, "dashed"},
          {CSS::BORDER_TOP_STYLE, nullptr}}},
        {{{CSS::BORDER_TOP, "1px solid red"}, {CSS::BORDER, "2px solid blue"}},
         {{CSS::BORDER_TOP, "2px solid blue"},
          {CSS::BORDER_TOP_WIDTH, "2px"},
          {CSS::BORDER_TOP_COLOR, "blue"}}},
        {{{CSS::BORDER_LEFT, "none 3px inset 4px #fff"}},
         {{CSS::BORDER_LEFT_STYLE, "inset"},
          {CSS::BORDER_LEFT_WIDTH, "4px"},
          {CSS::BORDER_LEFT_COLOR, "#fff"},
          {CSS::BORDER_TOP_STYLE, nullptr},
          {CSS::BORDER_TOP, nullptr}}},
        {{{CSS::BORDER_RIGHT, "outset"}, {CSS::BORDER_BOTTOM, "Solid"}},
         {{CSS::BORDER_RIGHT_STYLE, "outset"},
          {CSS::BORDER_BOTTOM_COLOR, "Solid"},
          {CSS::BORDER_BOTTOM_STYLE, nullptr}}},
        {{{CSS::BORDER_STYLE, "solid none"}, {CSS::BORDER_WIDTH, "1px 2px 3px"}},
         {{CSS::BORDER_TOP_STYLE, "solid"},
          {CSS::BORDER_RIGHT_STYLE, "none"},
          {CSS::BORDER_BOTTOM_STYLE, "solid"},
          {CSS::BORDER_LEFT_STYLE, "none"},
          {CSS::BORDER_TOP_WIDTH, "1px"},
          {CSS::BORDER_RIGHT_WIDTH, "2px"},
          {CSS::BORDER_BOTTOM_WIDTH, "3px"},
          {CSS::BORDER_LEFT_WIDTH, "2px"}}},
    };
    checkExpansion(cases, sizeof cases / sizeof cases[0]);
}

// Values are dealt out in the order top, right, bottom, left. A missing right copies the top, a
// missing bottom the top and a missing left the right, so "1px 2px 3px" gives the left side 2px.
TEST(CssProperty, FourSidedShorthands)
{
    // A fifth value is ignored, and the shorthand replaces an explicit margin-top of 9px with its
    // own 1px. A blank value deals out nothing: the 9px stays and margin-left remains absent.
    // Padding and border-color follow the same scheme as margin.
    const Case cases[] = {
        {{{CSS::MARGIN, "1px"}},
         {{CSS::MARGIN_TOP, "1px"},
          {CSS::MARGIN_RIGHT, "1px"},
          {CSS::MARGIN_BOTTOM, "1px"},
          {CSS::MARGIN_LEFT, "1px"}}},
        {{{CSS::MARGIN, "1px 2px"}},
         {{CSS::MARGIN_TOP, "1px"},
          {CSS::MARGIN_RIGHT, "2px"},
          {CSS::MARGIN_BOTTOM, "1px"},
          {CSS::MARGIN_LEFT, "2px"}}},
        {{{CSS::MARGIN, "1px 2px 3px"}},
         {{CSS::MARGIN_TOP, "1px"},
          {CSS::MARGIN_RIGHT, "2px"},
          {CSS::MARGIN_BOTTOM, "3px"},
          {CSS::MARGIN_LEFT, "2px"}}},
        {{{CSS::MARGIN, "1px 2px 3px 4px 5px"}, {CSS::MARGIN_TOP, "9px"}},
         {{CSS::MARGIN_TOP, "1px"},
          {CSS::MARGIN_RIGHT, "2px"},
          {CSS::MARGIN_BOTTOM, "3px"},
          {CSS::MARGIN_LEFT, "4px"}}},
        {{{CSS::MARGIN, " "}, {CSS::MARGIN_TOP, "9px"}},
         {{CSS::MARGIN_TOP, "9px"}, {CSS::MARGIN_LEFT, nullptr}}},
        {{{CSS::PADDING, "1px 2px 3px 4px"}},
         {{CSS::PADDING_TOP, "1px"},
          {CSS::PADDING_RIGHT, "2px"},
          {CSS::PADDING_BOTTOM, "3px"},
          {CSS::PADDING_LEFT, "4px"}}},
        {{{CSS::BORDER_COLOR, "red green"}},
         {{CSS::BORDER_TOP_COLOR, "red"},
          {CSS::BORDER_RIGHT_COLOR, "green"},
          {CSS::BORDER_BOTTOM_COLOR, "red"},
          {CSS::BORDER_LEFT_COLOR, "green"}}},
    };
    checkExpansion(cases, sizeof cases / sizeof cases[0]);
}

// Covers two shorthands split by a slash. For border-radius it separates horizontal from vertical
// radii; for border-image it separates slice, width and outset, in that order.
TEST(CssProperty, RadiusAndBorderImage)
{
    // Corners run from top left clockwise, and each half is filled up on its own before the halves
    // are paired. "10px 5px / 20px" becomes 10, 5, 10, 5 and four times 20, so the top right
    // corner is "5px 20px". Without a vertical half, also after a trailing slash, a corner keeps
    // one value. A border-image is expanded only if a lower-case, closed url(...) is found. Its
    // slice is the text up to the slash or repeat word, spaces included, and the repeat defaults
    // to stretch.
    const Case cases[] = {
        {{{CSS::BORDER_RADIUS, "10px 5px / 20px"}},
         {{CSS::BORDER_TOP_LEFT_RADIUS, "10px 20px"},
          {CSS::BORDER_TOP_RIGHT_RADIUS, "5px 20px"},
          {CSS::BORDER_BOTTOM_RIGHT_RADIUS, "10px 20px"},
          {CSS::BORDER_BOTTOM_LEFT_RADIUS, "5px 20px"}}},
        {{{CSS::BORDER_RADIUS, "3px"}},
         {{CSS::BORDER_TOP_LEFT_RADIUS, "3px"},
          {CSS::BORDER_TOP_RIGHT_RADIUS, "3px"},
          {CSS::BORDER_BOTTOM_RIGHT_RADIUS, "3px"},
          {CSS::BORDER_BOTTOM_LEFT_RADIUS, "3px"}}},
        {{{CSS::BORDER_RADIUS, "1px 2px 3px"}},
         {{CSS::BORDER_TOP_RIGHT_RADIUS, "2px"},
          {CSS::BORDER_BOTTOM_RIGHT_RADIUS, "3px"},
          {CSS::BORDER_BOTTOM_LEFT_RADIUS, "2px"}}},
        {{{CSS::BORDER_RADIUS, "1px 2px 3px 4px/5px 6px 7px 8px"}},
         {{CSS::BORDER_TOP_LEFT_RADIUS, "1px 5px"},
          {CSS::BORDER_TOP_RIGHT_RADIUS, "2px 6px"},
          {CSS::BORDER_BOTTOM_RIGHT_RADIUS, "3px 7px"},
          {CSS::BORDER_BOTTOM_LEFT_RADIUS, "4px 8px"}}},
        {{{CSS::BORDER_RADIUS, "1px/"}}, {{CSS::BORDER_TOP_LEFT_RADIUS, "1px"}}},
        {{{CSS::BORDER_IMAGE, "url(a.png) 30 30 round"}},
         {{CSS::BORDER_IMAGE_SOURCE, "url(a.png)"},
          {CSS::BORDER_IMAGE_REPEAT, "round"},
          {CSS::BORDER_IMAGE_SLICE, " 30 30 "},
          {CSS::BORDER_IMAGE_WIDTH, nullptr},
          {CSS::BORDER_IMAGE_OUTSET, nullptr}}},
        {{{CSS::BORDER_IMAGE, "url(a.png) 30/2px/1px"}},
         {{CSS::BORDER_IMAGE_SLICE, " 30"},
          {CSS::BORDER_IMAGE_WIDTH, "2px"},
          {CSS::BORDER_IMAGE_OUTSET, "1px"},
          {CSS::BORDER_IMAGE_REPEAT, "stretch"}}},
        {{{CSS::BORDER_IMAGE, "url(a.png) 1 round repeat"}},
         {{CSS::BORDER_IMAGE_REPEAT, "round repeat"}, {CSS::BORDER_IMAGE_SLICE, " 1 "}}},
        {{{CSS::BORDER_IMAGE, "none"}},
         {{CSS::BORDER_IMAGE_SOURCE, nullptr}, {CSS::BORDER_IMAGE_REPEAT, nullptr}}},
        {{{CSS::BORDER_IMAGE, "URL(a.png) 1"}}, {{CSS::BORDER_IMAGE_SOURCE, nullptr}}},
        {{{CSS::BORDER_IMAGE, "url(a.png"}}, {{CSS::BORDER_IMAGE_SOURCE, nullptr}}},
    };
    checkExpansion(cases, sizeof cases / sizeof cases[0]);
}

} // namespace
} // namespace qorhtml
