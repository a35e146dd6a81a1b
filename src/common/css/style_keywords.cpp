/*
 * Translates CSS keyword texts into small integer codes, mostly by a linear search through static
 * tables, and holds a few helpers for line heights, pixel lengths and a flag bit. Unknown words
 * give 0, or the caller's `current` where a function takes one, so that an unusable declaration
 * leaves the earlier value in force. Null handling differs: functions that test `value` or go
 * through isKeyword alone accept null, while the others pass it straight to string functions and
 * need a real text.
 */
#include "common/css/style_keywords.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qorhtml {

namespace {

struct Keyword {
    const char* text;
    int code;
};

// The code of the keyword `value` is, else `otherwise`.
template <size_t N> int lookup(const Keyword (&table)[N], const char* value, int otherwise = 0)
{
    // The array size is deduced, so a new row needs no count changed.
    for (const Keyword& k : table)
        if (std::strcmp(k.text, value) == 0)
            return k.code;
    return otherwise;
}

} // namespace

bool isItalic(const char* value)
{
    return std::strcmp(value, "italic") == 0 || std::strcmp(value, "oblique") == 0;
}

int weightCode(const char* value)
{
    // "400" and "normal" have no row and give 0, just like an unknown word.
    static const Keyword kWeights[] = {{"100", 1}, {"200", 2},    {"lighter", 2}, {"300", 3},
                                       {"500", 5}, {"600", 6},    {"700", 7},     {"bold", 7},
                                       {"800", 8}, {"bolder", 8}, {"900", 9}};
    return lookup(kWeights, value);
}

int stretchCode(const char* value)
{
    // "normal" has no row either, so it gives 0 and the codes skip 5.
    static const Keyword kStretches[] = {{"ultra-condensed", 1}, {"extra-condensed", 2}, {"condensed", 3},
                                         {"semi-condensed", 4},  {"semi-expanded", 6},   {"expanded", 7},
                                         {"extra-expanded", 8},  {"ultra-expanded", 9}};
    return lookup(kStretches, value);
}

int decorationBits(const char* value)
{
    // The codes are separate bits, but the whole text is compared: "underline overline" matches no
    // row and gives 0.
    static const Keyword kDecorations[] = {{"underline", 2}, {"line-through", 4}, {"overline", 8}};
    return lookup(kDecorations, value);
}

void parseLineHeight(const char* value, CSSValue& line_height)
{
    // Has to come before parse, which resets the number and pixels even for a text without digits.
    if (std::strcmp(value, "normal") == 0 || std::strcmp(value, "initial") == 0)
        return;
    line_height.parse(value, 3);
    // Unit 3 is the default handed to parse, so it covers every text whose digits are not followed
    // by '%' or "px". "1.5" stops at the point and becomes 100 percent.
    if (line_height.unit == 3) {
        // a bare factor becomes a percentage of the font size; only its integer digits count
        long long factor = line_height.level != 0 ? line_height.pixels : 0;
        line_height.unit = 2;
        // The product is formed in 64 bits and capped: a factor of 30000000 would give 3000000000,
        // beyond an int.
        line_height.number = static_cast<int>(std::min<long long>(factor * 100, INT_MAX));
        // As for any percentage, the pixels stay 0 until resolve_percent fills them in.
        line_height.pixels = 0;
    }
}

void setEllipsis(int& flags, bool on)
{
    // INT_MIN has only bit 31 set and INT_MAX all the others, so the remaining flags are kept in
    // both branches.
    if (on)
        flags |= INT_MIN;
    else
        flags &= INT_MAX;
}

bool isKeyword(const char* value, const char* keyword)
{
    return value && std::strcmp(value, keyword) == 0;
}

CSSValue pixelValue(int px)
{
    CSSValue v;
    v.unit = 1;
    // A negative `px` is kept, although parse itself reads no sign.
    v.number = px;
    v.level = 2;
    v.pixels = px;
    return v;
}

namespace {

// The order in both arrays fixes the codes: index + 1 here and index + 5 below. overflowKeyword
// reverses the second, so entries cannot be reordered freely.
const char* const kPlainOverflows[] = {"hidden", "scroll", "auto", "autogrid"};
const char* const kMovingOverflows[] = {"ticker",  "ticker-rl",  "ticker-lr",
                                        "marquee", "marquee-rl", "marquee-lr"};

} // namespace

int overflowCode(const char* value)
{
    for (int i = 0; i < 4; ++i)
        if (isKeyword(value, kPlainOverflows[i]))
            return i + 1;
    for (int i = 0; i < 6; ++i) {
        size_t n = std::strlen(kMovingOverflows[i]);
        // The character after the prefix decides: "ticker-rl" also begins with "ticker", but the
        // '-' rejects that entry and the search goes on to the longer keyword. `value` must not be
        // null here.
        if (std::strncmp(value, kMovingOverflows[i], n) == 0 &&
            (value[n] == 0 || value[n] == ' ' || value[n] == '\t' || value[n] == '\n' || value[n] == '\r' ||
             value[n] == '\f'))
            return i + 5;
    }
    return 0;
}

const char* overflowKeyword(int code)
{
    // The result points to a string literal, so the caller must not free it.
    return code >= 5 && code <= 10 ? kMovingOverflows[code - 5] : nullptr;
}

int boxSizingCode(const char* value, int current)
{
    // "initial" needs its own row because it resets to 0, whereas an unknown word keeps `current`.
    static const Keyword kSizings[] = {{"initial", 0}, {"content-box", 1}, {"border-box", 2}};
    return value ? lookup(kSizings, value, current) : current;
}

int repeatCode(const char* value, int current)
{
    // The codes combine as bits: 1 for repeat-x and 2 for repeat-y make 3 for both.
    static const Keyword kRepeats[] = {{"repeat", 3}, {"repeat-x", 1}, {"repeat-y", 2}, {"no-repeat", 0}};
    return value ? lookup(kRepeats, value, current) : current;
}

int positionCode(const char* value, int current)
{
    // "static" has no row, so it leaves `current` unchanged.
    static const Keyword kPositions[] = {{"relative", 1}, {"absolute", 2}, {"fixed", 3}};
    return value ? lookup(kPositions, value, current) : current;
}

int valignCode(const char* value)
{
    static const Keyword kValigns[] = {{"top", 1}, {"middle", 2}, {"bottom", 3}};
    return value ? lookup(kValigns, value) : 0;
}

int alignCode(const char* value)
{
    static const Keyword kAligns[] = {{"left", 1}, {"center", 2}, {"right", 3}};
    return value ? lookup(kAligns, value) : 0;
}

} // namespace qorhtml
