/*
 * Builds the strings a text field shows and keeps no state between calls: a value is poured into a
 * mask, or digits are laid out as an amount, and a logical line is put in visual order. The caret
 * comes along in a different form for each: an index moved with the mask, a count of digits to its
 * right, or the place where the visual line is cut.
 */
#include "gui/textinput/text_display.h"

#include "common/base/bidi_line.h"
#include "common/base/encoding.h"

#include <algorithm>

namespace qorgui {

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

} // namespace

std::u32string apply_mask(const std::u32string& value, const std::u32string& mask, int& caret,
                          bool right_fill)
{
    std::u32string out(mask);
    // With mask "**.**", value "123" and caret 1, one place is left over: it becomes "_" and moves
    // the caret to 2. The "." at index 2 then moves it to 3, so the result is "_1.23" with the
    // caret in front of the "2".
    long long fill = 0; // places left empty in front of the value
    if (right_fill)
        fill = static_cast<long long>(std::count(mask.begin(), mask.end(), U'*')) -
               static_cast<long long>(value.size());
    std::size_t next = 0;
    for (std::size_t j = 0; j < out.size(); ++j) {
        const long long position = static_cast<long long>(j);
        if (fill > 0) {
            if (out[j] == U'*') {
                out[j] = U'_';
                --fill;
                if (caret >= 0)
                    ++caret;
            } else if (caret >= position) {
                ++caret;
            }
            continue;
        }
        // Mask characters behind the end of the value no longer move the caret, so it stays right
        // after the last value character.
        if (next == value.size()) {
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(j), out.end(), U'*', U'_');
            break;
        }
        if (out[j] == U'*')
            out[j] = value[next++];
        else if (caret >= position)
            ++caret;
    }
    return out;
}

std::u32string format_number(const std::u32string& digits, int precision, const std::u32string& thousands,
                             const std::u32string& decimal)
{
    const std::size_t decimals = precision > 0 ? static_cast<std::size_t>(precision) : 0;
    std::u32string v(digits);
    // Padding leaves at least one integer digit: "5" with precision 2 becomes "005" and shows as
    // 0.05.
    if (decimals >= v.size())
        v.insert(0, decimals + 1 - v.size(), U'0');
    std::u32string whole = v.substr(0, v.size() - decimals);
    std::u32string fraction = v.substr(v.size() - decimals);
    std::u32string r = decimals > 0 ? decimal : std::u32string();
    if (thousands.empty())
        return whole + r + fraction;
    std::size_t from = 0;
    for (; fraction.size() - from > 3; from += 3)
        r += fraction.substr(from, 3) + thousands;
    r += fraction.substr(from);
    // the integer groups are gathered front to back, then joined once
    std::size_t lead = whole.size() % 3;
    // A full first group keeps a separator from leading the number: "123456" starts with "123",
    // "12345" with "12".
    if (lead == 0 && !whole.empty())
        lead = 3;
    std::u32string grouped = whole.substr(0, lead);
    for (std::size_t at = lead; at < whole.size(); at += 3)
        grouped += thousands + whole.substr(at, 3);
    return grouped + r;
}

std::size_t number_caret_length(const std::u32string& formatted, int digits_right)
{
    // In "12,345.67" with 2 digits to the right, the first loop stops at 7 behind the "." and the
    // second steps back over it to 6, which leaves "12,345".
    std::size_t position = formatted.size();
    int passed = 0;
    while (passed < digits_right && position > 0) {
        --position;
        if (isDigit(formatted[position]))
            ++passed;
    }
    while (position > 0 && !isDigit(formatted[position - 1]))
        --position;
    return position;
}

std::string visual_line(const std::u32string& line, bool rtl, int caret)
{
    qorhtml::BidiLine bidi(line, rtl);
    const std::u32string visual = bidi.visual();
    if (caret < 0)
        return qorhtml::ucs4ToUtf8(visual);
    bool runsRtl = false;
    // In a right-to-left run the front of a character is its right edge, so the character itself
    // belongs to the part that is cut off.
    long long p = bidi.visual_index(caret, runsRtl);
    if (runsRtl)
        ++p;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(p, 0LL)), visual.size());
    return qorhtml::ucs4ToUtf8(visual.substr(0, count));
}

uint32_t placeholder_color(uint32_t text_color, uint32_t widget_color)
{
    const uint32_t background = widget_color == 255 ? 0xFFFFFF00u : widget_color;
    uint32_t average = 0;
    for (int shift = 8; shift <= 24; shift += 8) {
        const uint32_t channel = (((text_color >> shift) & 0xFF) + ((background >> shift) & 0xFF)) / 2;
        average |= channel << shift;
    }
    // FLTK reads a colour whose upper 24 bits are zero as a palette index, so a black average
    // cannot be returned as 0.
    return average == 0 ? 56 : average;
}

} // namespace qorgui
