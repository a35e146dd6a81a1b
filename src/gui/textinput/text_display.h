#pragma once

#include <cstdint>
#include <string>

namespace qorgui {

// The value shaped by an input mask: each '*' of the mask takes the next character of the value,
// places left over show '_', every other mask character shows itself; with `right_fill` the
// places fill from the right. A non-negative `caret` (an index into the value) moves to the
// matching index of the result; surplus characters of the value are not shown.
std::u32string apply_mask(const std::u32string& value, const std::u32string& mask, int& caret,
                          bool right_fill);

// An amount shown from its digits: the last `precision` digits are the decimals, behind the
// decimal separator (none for precision 0); missing digits are zeros; with a thousands separator the
// integer digits are grouped in threes from the right and the decimals in threes from the left.
std::u32string format_number(const std::u32string& digits, int precision, const std::u32string& thousands,
                             const std::u32string& decimal);

// The length of the formatted amount in front of a caret that has `digits_right` digits to its
// right: the caret stands right after the last digit in front of it, before any separator.
std::size_t number_caret_length(const std::u32string& formatted, int digits_right);

// A line in visual order (right-to-left base direction when `rtl`), as UTF-8. With a caret of -1 the
// whole line; with a caret >= 0 (a logical index) the part of the visual line in front of the caret.
std::string visual_line(const std::u32string& line, bool rtl, int caret);

// The colour of a placeholder: the per-channel average of the text colour and the widget colour
// (toolkit colours 0xRRGGBB00; a widget colour of 255 counts as white), 56 when that is black.
uint32_t placeholder_color(uint32_t text_color, uint32_t widget_color);

} // namespace qorgui
