/*
 * Turns a property name into its number and rewrites the shorthands of a declaration map into
 * longhand entries. The lookup lower-cases a copy of the name and searches a sorted table. The
 * expansion works on one map in place: each step looks for its shorthand, returns at once when
 * that is missing, and otherwise splits the value and stores the pieces under longhand keys. Steps
 * communicate through the map alone, so their order decides which value wins, and a later step
 * overwrites what an earlier one stored. The shorthand entries stay in the map.
 */
#include "common/css/css_property.h"

#include "common/base/string_helpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qorhtml {

namespace {

// One row of the lookup table. Rows must stay in byte order, where '-' comes before letters and a
// prefix before its extensions: "border", "border-bottom", "border-color", "bottom". A row out of
// place can make the search miss it and others.
struct Name {
    const char* text;
    CSS::Property property;
};

// Sorted by name for the binary search; the numbering itself is fixed by CSS::Property.
const Name kNames[] = {
    {"background-color", CSS::BACKGROUND_COLOR},
    {"background-image", CSS::BACKGROUND_IMAGE},
    {"background-position", CSS::BACKGROUND_POSITION},
    {"background-repeat", CSS::BACKGROUND_REPEAT},
    {"background-size", CSS::BACKGROUND_SIZE},
    {"border", CSS::BORDER},
    {"border-bottom", CSS::BORDER_BOTTOM},
    {"border-bottom-color", CSS::BORDER_BOTTOM_COLOR},
    {"border-bottom-left-radius", CSS::BORDER_BOTTOM_LEFT_RADIUS},
    {"border-bottom-right-radius", CSS::BORDER_BOTTOM_RIGHT_RADIUS},
    {"border-bottom-style", CSS::BORDER_BOTTOM_STYLE},
    {"border-bottom-width", CSS::BORDER_BOTTOM_WIDTH},
    {"border-color", CSS::BORDER_COLOR},
    {"border-image", CSS::BORDER_IMAGE},
    {"border-image-outset", CSS::BORDER_IMAGE_OUTSET},
    {"border-image-repeat", CSS::BORDER_IMAGE_REPEAT},
    {"border-image-slice", CSS::BORDER_IMAGE_SLICE},
    {"border-image-source", CSS::BORDER_IMAGE_SOURCE},
    {"border-image-width", CSS::BORDER_IMAGE_WIDTH},
    {"border-left", CSS::BORDER_LEFT},
    {"border-left-color", CSS::BORDER_LEFT_COLOR},
    {"border-left-style", CSS::BORDER_LEFT_STYLE},
    {"border-left-width", CSS::BORDER_LEFT_WIDTH},
    {"border-radius", CSS::BORDER_RADIUS},
    {"border-right", CSS::BORDER_RIGHT},
    {"border-right-color", CSS::BORDER_RIGHT_COLOR},
    {"border-right-style", CSS::BORDER_RIGHT_STYLE},
    {"border-right-width", CSS::BORDER_RIGHT_WIDTH},
    {"border-spacing", CSS::BORDER_SPACING},
    {"border-style", CSS::BORDER_STYLE},
    {"border-top", CSS::BORDER_TOP},
    {"border-top-color", CSS::BORDER_TOP_COLOR},
    {"border-top-left-radius", CSS::BORDER_TOP_LEFT_RADIUS},
    {"border-top-right-radius", CSS::BORDER_TOP_RIGHT_RADIUS},
    {"border-top-style", CSS::BORDER_TOP_STYLE},
    {"border-top-width", CSS::BORDER_TOP_WIDTH},
    {"border-width", CSS::BORDER_WIDTH},
    {"bottom", CSS::BOTTOM},
    {"box-sizing", CSS::BOX_SIZING},
    {"color", CSS::COLOR},
    {"display", CSS::DISPLAY},
    {"font", CSS::FONT},
    {"font-family", CSS::FONT_FAMILY},
    {"font-size", CSS::FONT_SIZE},
    {"font-stretch", CSS::FONT_STRETCH},
    {"font-style", CSS::FONT_STYLE},
    {"font-weight", CSS::FONT_WEIGHT},
    {"height", CSS::HEIGHT},
    {"left", CSS::LEFT},
    {"line-height", CSS::LINE_HEIGHT},
    {"margin", CSS::MARGIN},
    {"margin-bottom", CSS::MARGIN_BOTTOM},
    {"margin-left", CSS::MARGIN_LEFT},
    {"margin-right", CSS::MARGIN_RIGHT},
    {"margin-top", CSS::MARGIN_TOP},
    {"overflow", CSS::OVERFLOW},
    {"padding", CSS::PADDING},
    {"padding-bottom", CSS::PADDING_BOTTOM},
    {"padding-left", CSS::PADDING_LEFT},
    {"padding-right", CSS::PADDING_RIGHT},
    {"padding-top", CSS::PADDING_TOP},
    {"page-break-after", CSS::PAGE_BREAK_AFTER},
    {"position", CSS::POSITION},
    {"right", CSS::RIGHT},
    {"table-layout", CSS::TABLE_LAYOUT},
    {"text-align", CSS::TEXT_ALIGN},
    {"text-decoration", CSS::TEXT_DECORATION},
    {"text-overflow", CSS::TEXT_OVERFLOW},
    {"top", CSS::TOP},
    {"vertical-align", CSS::VERTICAL_ALIGN},
    {"visibility", CSS::VISIBILITY},
    {"white-space", CSS::WHITE_SPACE},
    {"width", CSS::WIDTH},
    {"word-break", CSS::WORD_BREAK},
    {"word-wrap", CSS::WORD_WRAP},
    {"z-index", CSS::Z_INDEX},
};

// Length of the longest table name, 26, with the terminating NUL taken off. A longer name added to
// the table must replace this one, or the length check in css_property rejects it before the
// search.
constexpr size_t kLongestName = sizeof "border-bottom-right-radius" - 1;

// Looks at the first byte alone, so "12px" and "14px/20px" pass while an empty word, a sign or a
// leading dot gives false.
bool startsWithDigit(const std::string& word)
{
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

// Exact comparison with case counted: "bold" matches the keyword, "Bold" does not.
bool isOneOf(const std::string& word, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords) {
        if (word == keyword)
            return true;
    }
    return false;
}

void expandFont(CSS::Declarations& map)
{
    auto font = map.find(CSS::FONT);
    if (font == map.end())
        return;
    // Start values for parts the shorthand leaves out. They are written to the map too, so "14px
    // arial" also sets style, weight and stretch to "normal".
    std::string style = "normal", weight = "normal", stretch = "normal", size = "12px", family = "times",
                lineHeight = "normal";
    std::vector<std::string> words;
    splitQuoted(words, font->second);
    // Words are sorted by what they look like, not by position, and a later word of the same sort
    // replaces an earlier one. The family branch comes last because it takes whatever the other
    // tests refuse.
    for (const std::string& word : words) {
        if (isOneOf(word, {"italic", "oblique"})) {
            style = word;
        } else if (isOneOf(word, {"bold", "bolder", "lighter"})) {
            weight = word;
        } else if (isOneOf(word, {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed",
                                  "semi-expanded", "expanded", "extra-expanded", "ultra-expanded"})) {
            stretch = word;
        } else if (startsWithDigit(word)) {
            // "14px/20px" has its slash at 4, giving size "14px" and line height "20px". Without a
            // slash, find returns npos and substr takes the whole word as the size.
            size_t slash = word.find('/');
            size = word.substr(0, slash);
            if (slash != std::string::npos)
                lineHeight = word.substr(slash + 1);
        } else {
            family = word;
        }
    }
    // These five are assigned unconditionally, replacing longhands already in the map.
    map[CSS::FONT_STYLE] = style;
    map[CSS::FONT_WEIGHT] = weight;
    map[CSS::FONT_SIZE] = size;
    map[CSS::FONT_FAMILY] = family;
    map[CSS::FONT_STRETCH] = stretch;
    // An explicit line-height of the rule wins over the one inside the shorthand.
    if (map.find(CSS::LINE_HEIGHT) == map.end())
        map[CSS::LINE_HEIGHT] = lineHeight;
}

// Links the shorthand of one border edge to the three longhands its words can fill.
struct Side {
    CSS::Property shorthand, style, width, color;
};

const Side kSides[] = {
    {CSS::BORDER_TOP, CSS::BORDER_TOP_STYLE, CSS::BORDER_TOP_WIDTH, CSS::BORDER_TOP_COLOR},
    {CSS::BORDER_RIGHT, CSS::BORDER_RIGHT_STYLE, CSS::BORDER_RIGHT_WIDTH, CSS::BORDER_RIGHT_COLOR},
    {CSS::BORDER_BOTTOM, CSS::BORDER_BOTTOM_STYLE, CSS::BORDER_BOTTOM_WIDTH, CSS::BORDER_BOTTOM_COLOR},
    {CSS::BORDER_LEFT, CSS::BORDER_LEFT_STYLE, CSS::BORDER_LEFT_WIDTH, CSS::BORDER_LEFT_COLOR},
};

// Only these four words are styles; anything else is a width (leading digit) or a colour.
void expandSide(CSS::Declarations& map, const Side& side)
{
    auto found = map.find(side.shorthand);
    if (found == map.end())
        return;
    std::vector<std::string> words;
    splitWords(words, found->second);
    // Words may come in any order, and a part that is not named keeps its entry in the map. "solid
    // 1px" sets style and width and leaves the colour alone, unlike the font expansion, which
    // fills in defaults.
    for (const std::string& word : words) {
        if (isOneOf(word, {"none", "solid", "outset", "inset"}))
            map[side.style] = word;
        else if (startsWithDigit(word))
            map[side.width] = word;
        else
            map[side.color] = word;
    }
}

// Links a shorthand to its four edge properties, listed clockwise from the top as the value's
// words are.
struct FourSided {
    CSS::Property shorthand, top, right, bottom, left;
};

const FourSided kFourSided[] = {
    {CSS::MARGIN, CSS::MARGIN_TOP, CSS::MARGIN_RIGHT, CSS::MARGIN_BOTTOM, CSS::MARGIN_LEFT},
    {CSS::PADDING, CSS::PADDING_TOP, CSS::PADDING_RIGHT, CSS::PADDING_BOTTOM, CSS::PADDING_LEFT},
    {CSS::BORDER_STYLE, CSS::BORDER_TOP_STYLE, CSS::BORDER_RIGHT_STYLE, CSS::BORDER_BOTTOM_STYLE,
     CSS::BORDER_LEFT_STYLE},
    {CSS::BORDER_WIDTH, CSS::BORDER_TOP_WIDTH, CSS::BORDER_RIGHT_WIDTH, CSS::BORDER_BOTTOM_WIDTH,
     CSS::BORDER_LEFT_WIDTH},
    {CSS::BORDER_COLOR, CSS::BORDER_TOP_COLOR, CSS::BORDER_RIGHT_COLOR, CSS::BORDER_BOTTOM_COLOR,
     CSS::BORDER_LEFT_COLOR},
};

// One word for all sides, two as vertical/horizontal, three as top/horizontal/bottom, four in order.
void expandFourSided(CSS::Declarations& map, const FourSided& group)
{
    auto found = map.find(group.shorthand);
    if (found == map.end())
        return;
    std::vector<std::string> w;
    splitWords(w, found->second);
    size_t n = w.size();
    // Without this return an empty value would divide by zero in the index arithmetic below.
    if (n == 0)
        return;
    // The remainder wraps missing words round to earlier ones. One word gives index 0 everywhere;
    // two give 0, 1, 0, 1; four give 0, 1, 2, 3. Three would wrap left to index 0, the top, so
    // that case adds one to reuse the right-hand word: 0, 1, 2, 1. Words after the fourth are
    // ignored.
    map[group.top] = w[0];
    map[group.right] = w[1 % n];
    map[group.bottom] = w[2 % n];
    map[group.left] = n == 3 ? w[(3 % n) + 1] : w[3 % n];
}

// Corner words in the order top-left, top-right, bottom-right, bottom-left.
void pickCorners(const std::vector<std::string>& w, const std::string* corner[4])
{
    size_t n = w.size();
    corner[0] = &w[0];
    corner[1] = n >= 2 ? &w[1] : &w[0];
    corner[2] = n >= 3 ? &w[2] : &w[0];
    // For one to four words the shifts give index 0, 1, 1, 3: bottom-left repeats top-right when
    // its own word is missing, or the single word when there is just one.
    corner[3] = &w[(n >> 1) | (n >> 2)];
}

void expandRadius(CSS::Declarations& map)
{
    auto found = map.find(CSS::BORDER_RADIUS);
    if (found == map.end())
        return;
    static const CSS::Property kCorners[4] = {CSS::BORDER_TOP_LEFT_RADIUS, CSS::BORDER_TOP_RIGHT_RADIUS,
                                              CSS::BORDER_BOTTOM_RIGHT_RADIUS,
                                              CSS::BORDER_BOTTOM_LEFT_RADIUS};
    // A copy, so the text and the slash offset stay valid while corner entries are written to the
    // map.
    const std::string value = found->second;
    size_t slash = value.find('/');
    std::vector<std::string> words;
    const std::string* corner[4];
    splitWords(words, value.substr(0, slash));
    // Horizontal radii are assigned rather than appended. This discards the result of an earlier
    // expansion, so a second run does not add the vertical radii twice.
    if (!words.empty()) {
        pickCorners(words, corner);
        for (int i = 0; i < 4; ++i)
            map[kCorners[i]] = *corner[i];
    }
    if (slash == std::string::npos)
        return;
    splitWords(words, value.substr(slash + 1));
    if (words.empty())
        return;
    // Vertical radii follow the horizontal ones after a space. "10px 20px / 5px" ends as "10px
    // 5px" for top-left and bottom-right, and "20px 5px" for the other two.
    pickCorners(words, corner);
    for (int i = 0; i < 4; ++i)
        map[kCorners[i]] += " " + *corner[i];
}

void expandBorderImage(CSS::Declarations& map)
{
    auto found = map.find(CSS::BORDER_IMAGE);
    if (found == map.end())
        return;
    const std::string value = found->second;
    size_t close = value.find(')');
    // The closing bracket must exist before it is used: npos + 1 wraps to 0, which would give an
    // empty source and leave the whole value as the rest. A value not starting with "url(" sets no
    // longhand.
    if (value.compare(0, 4, "url(") != 0 || close == std::string::npos)
        return;
    map[CSS::BORDER_IMAGE_SOURCE] = value.substr(0, close + 1);
    std::string rest = value.substr(close + 1);
    // npos is the largest size_t, so the minimum ignores keywords that were not found and ends at
    // the earliest one. For "round stretch" that is "round", and both words are kept.
    size_t repeat = std::string::npos;
    for (const char* keyword : {"stretch", "repeat", "round"})
        repeat = std::min(repeat, rest.find(keyword));
    if (repeat != std::string::npos) {
        map[CSS::BORDER_IMAGE_REPEAT] = rest.substr(repeat);
        // Cut the keywords off before splitting, so that they do not end up in the last
        // slash-separated part.
        rest.erase(repeat);
    } else {
        map[CSS::BORDER_IMAGE_REPEAT] = "stretch";
    }
    std::vector<std::string> parts;
    split(parts, rest, '/', false);
    static const CSS::Property kParts[3] = {CSS::BORDER_IMAGE_SLICE, CSS::BORDER_IMAGE_WIDTH,
                                            CSS::BORDER_IMAGE_OUTSET};
    // Parts map by position. After "url(a.png)", "30 / 10px stretch" fills slice and width, and
    // outset is not touched.
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        map[kParts[i]] = parts[i];
}

} // namespace

CSS::Property css_property(const std::string& name)
{
    // Rejects names that cannot match before copying them.
    if (name.empty() || name.size() > kLongestName)
        return CSS::UNKNOWN_PROPERTY;
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    const Name* end = kNames + sizeof kNames / sizeof kNames[0];
    // Finds the first row not less than the key, which need not be equal: "colour" lands on
    // "display". Hence the check for the end and for equality that follows.
    const Name* found = std::lower_bound(
        kNames, end, lower, [](const Name& n, const std::string& key) { return key.compare(n.text) > 0; });
    if (found == end || lower != found->text)
        return CSS::UNKNOWN_PROPERTY;
    return found->property;
}

void expand_declarations(CSS::Declarations& map)
{
    // Runs before the "inherit" check because it overwrites the font size with "12px" or a word
    // starting with a digit. An "inherit" found afterwards comes from a font-size declaration in a
    // rule without the font shorthand, and erasing it leaves the map as if no size were declared.
    expandFont(map);
    auto size = map.find(CSS::FONT_SIZE);
    if (size != map.end() && size->second == "inherit")
        map.erase(size);
    auto border = map.find(CSS::BORDER);
    // The general border value replaces all four edge shorthands, so this must precede the edge
    // expansion that reads them.
    if (border != map.end()) {
        const std::string value = border->second;
        for (const Side& side : kSides)
            map[side.shorthand] = value;
    }
    for (const Side& side : kSides)
        expandSide(map, side);
    // Runs after the edges so that border-style, border-width and border-color override what the
    // edges set. With border "1px solid red" and border-color "blue", the edge colours are first
    // red, then blue.
    for (const FourSided& group : kFourSided)
        expandFourSided(map, group);
    expandRadius(map);
    expandBorderImage(map);
}

} // namespace qorhtml
