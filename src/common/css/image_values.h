#pragma once

#include "common/css/css_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorhtml {

// The reference of a "url(" ... ")" value (longer than 5 characters): the blanks inside the
// parentheses dropped and one pair of matching single or double quotes removed. Nothing for any
// other form, an unmatched or lone quote, or an empty reference.
std::optional<std::string> url_reference(const char* value);

// One colour stop of a gradient: packed 0xRRGGBBAA and its position (unit 0 when not given).
struct GradientStop {
    uint32_t color = 0;
    CSSValue position;
};

// A linear gradient: the angle in degrees [0, 360), 0 running upwards, and at least two stops.
struct LinearGradient {
    int angle = 0;
    std::vector<GradientStop> stops;
};

// A "linear-gradient(" value: an optional direction ("to" and a side, or an angle ending in "deg")
// and the colour stops (a colour and an optional position, pixels by default). Nothing when fewer
// than two stops remain or the value has another form.
std::optional<LinearGradient> parse_linear_gradient(const std::string& value);

// The side a gradient runs to, its angle rounded to the nearest quarter turn (45 going up):
// 0 top, 1 right, 2 bottom, 3 left.
int gradient_direction(int angle);

// The stop positions in pixels along a gradient `length` pixels long (the box's extent less one):
// percentages of the length, the first stop at 0 and the last at the length when not given,
// unset interior stops spread evenly between their set neighbours, and every interior stop at
// least the one before it (the last one is never moved).
std::vector<int64_t> gradient_positions(const std::vector<GradientStop>& stops, int64_t length);

// The colour at pixel `i` from the gradient's start: the first stop's colour before its position,
// a blend of two neighbouring stops (weight rounded to whole percent) between theirs, the last
// stop's colour after every pair.
uint32_t gradient_color(const std::vector<GradientStop>& stops, const std::vector<int64_t>& positions,
                        int64_t i);

// Up to four words of a value parsed with CSSValue::parse into top, right, bottom, left: one
// word sets all four, two set top = bottom and right = left, three set left = right. A null
// or blank text leaves the four as they are.
void parse_border_sides(const char* text, int default_unit, CSSValue sides[4]);

// border-image-repeat: up to two words ("repeat" 1, "round" 2, "space" 3, anything else 0), the
// first for the horizontal edges, the second for the vertical ones; one word sets both. A null
// or blank text leaves both as they are.
void parse_border_repeat(const char* text, int& horizontal, int& vertical);

// The text that tells border images apart (their cache key is a digest of it): each slice word
// followed by ":", then the reference, the base directory, the width, outset and repeat texts
// (an absent one empty), separated by ":".
std::string border_image_key_text(const std::vector<std::string>& slice_words, const std::string& reference,
                                  const std::string& base, const char* width, const char* outset,
                                  const char* repeat);

} // namespace qorhtml
