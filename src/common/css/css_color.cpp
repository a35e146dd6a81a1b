/*
 * Turns CSS colour text into a packed number with red in the top byte and alpha in the lowest, and
 * mixes two such numbers. Text starting with '#' is taken by its length, and other text is
 * lower-cased and tried as an rgb() triple, then as a name. Malformed input is never reported: it
 * ends as opaque black or as whatever digits could be read. Nothing here keeps state between
 * calls.
 */
#include "common/css/css_color.h"

#include "common/base/string_helpers.h"

#include <climits>
#include <cstring>

namespace qorhtml {

namespace {

constexpr uint32_t kOpaqueBlack = 0x000000FF;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads like a "%x" scan: blanks, a sign, an optional "0x", then hex digits up to the first
// other byte. No digits at all gives 0. At most eight digits follow '#', so nothing overflows.
uint32_t scanHex(const std::string& text, size_t i)
{
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it; otherwise the '0' is read as a digit
    // and the 'x' ends the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isHex(text[i + 2]))
        i += 2;
    uint32_t v = 0;
    for (; i < text.size() && isHex(text[i]); ++i)
        v = (v << 4) | static_cast<uint32_t>(hexDigitValue(text[i]));
    return negative ? 0u - v : v;
}

// Like atoi (blanks, a sign, digits, the rest ignored), but saturating instead of overflowing.
long long scanInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Checked before multiplying, so v stays below about 2.2e10, well within 64 bits; later
        // digits are skipped and the clamp below finishes the job.
        if (v < INT_MAX)
            v = v * 10 + (text[i] - '0');
    }
    if (v > INT_MAX)
        v = INT_MAX;
    return negative ? -v : v;
}

// A percentage scales to 0..255; anything outside 0..255, negative values included, becomes 255.
uint32_t component(const std::string& text)
{
    long long v = scanInt(text);
    // Integer division truncates: "50%" gives 50 * 255 / 100 = 127.
    if (text.find('%') != std::string::npos)
        v = v * 255 / 100;
    if (v > 255 || v < 0)
        v = 255;
    return static_cast<uint32_t>(v);
}

uint32_t doubled(uint32_t nibble)
{
    // Repeats the digit in both halves of the byte: 0xA becomes 0xAA.
    return nibble * 0x11;
}

struct NamedColor {
    const char* name;
    uint32_t value;
};

// Names must be lower case, because the text is lower-cased before an exact comparison.
const NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFFFF},    {"cyan", 0x00FFFFFF},    {"black", 0x000000FF},  {"blue", 0x0000FFFF},
    {"fuchsia", 0xFF00FFFF}, {"magenta", 0xFF00FFFF}, {"gray", 0x808080FF},   {"green", 0x008000FF},
    {"lime", 0x00FF00FF},    {"maroon", 0x800000FF},  {"navy", 0x000080FF},   {"olive", 0x808000FF},
    {"orange", 0xFFA500FF},  {"purple", 0x800080FF},  {"red", 0xFF0000FF},    {"silver", 0xC0C0C0FF},
    {"teal", 0x008080FF},    {"white", 0xFFFFFFFF},   {"yellow", 0xFFFF00FF}, {"transparent", 0x00000000},
};

} // namespace

uint32_t parse_color(const std::string& text)
{
    size_t n = text.size();
    // The length counts the '#'. Any other length falls through and ends as opaque black.
    if (!text.empty() && text[0] == '#' && (n == 9 || n == 7 || n == 5 || n == 4)) {
        uint32_t v = scanHex(text, 1);
        switch (n) {
        case 9:
            return v;
        case 7:
            return (v << 8) | 0xFF;
        case 5:
            return (doubled((v >> 12) & 0xF) << 24) | (doubled((v >> 8) & 0xF) << 16) |
                   (doubled((v >> 4) & 0xF) << 8) | doubled(v & 0xF);
        default:
            // "#f80" reads as 0xF80 and becomes 0xFF8800FF.
            return (doubled((v >> 8) & 0xF) << 24) | (doubled((v >> 4) & 0xF) << 16) |
                   (doubled(v & 0xF) << 8) | 0xFF;
        }
    }
    if (text.empty())
        return kOpaqueBlack;
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    if (lower.compare(0, 4, "rgb(") == 0 && lower.back() == ')') {
        size_t first = lower.find(',', 4);
        // A missing first comma is passed on as npos, since npos + 1 would wrap to 0 and restart
        // the search at the beginning.
        size_t second = first == std::string::npos ? first : lower.find(',', first + 1);
        if (second == std::string::npos)
            return kOpaqueBlack;
        uint32_t r = component(lower.substr(4, first - 4));
        uint32_t g = component(lower.substr(first + 1, second - first - 1));
        // This part still holds the closing ')', where the number scan stops.
        uint32_t b = component(lower.substr(second + 1));
        return (r << 24) | (g << 16) | (b << 8) | 0xFF;
    }
    for (const NamedColor& named : kNamedColors) {
        if (lower == named.name)
            return named.value;
    }
    return kOpaqueBlack;
}

uint32_t blend_color(uint32_t first, uint32_t second, unsigned percent)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t a = (first >> shift) & 0xFF;
        uint32_t b = (second >> shift) & 0xFF;
        // Alpha is mixed like the colour bytes, and the division rounds down: 0 and 255 at 50
        // percent give 127.
        uint32_t mixed = (a * (100 - percent) + b * percent) / 100;
        out |= (mixed & 0xFF) << shift;
    }
    return out;
}

} // namespace qorhtml
