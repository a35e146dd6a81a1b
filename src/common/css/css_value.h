#pragma once

#include "common/geometry/size_request.h"

#include <cstdint>

namespace qorhtml {

// A parsed CSS length: a number with its unit, and the pixels it stands for once resolved.
// (level, pixels) has the form of a SizeRequest and serves as a base for other percentages.
struct CSSValue {
    int32_t number = 0; // the parsed integer
    int32_t pixels = 0; // the length; for percentages 0 until resolved
    // the two small codes in bytes: every element has several lengths
    int8_t unit = 0;  // 0 unset, 1 pixels, 2 percent, 3 bare number
    int8_t level = 2; // 0 no pixel value, 1 at most `pixels`, 2 exactly `pixels`

    // Reads leading decimal digits and a '%' or "px" suffix; other suffixes take `defaultUnit`.
    void parse(const char* text, int defaultUnit);
    // For a percentage: level from the base's mode, pixels = number * base.px / 100.
    void resolve_percent(const SizeRequest& base);
    // Device pixels at `zoom`, rounded half away from zero; 0 when there is no pixel value.
    int scaled(float zoom) const;
};

// resolve_percent on four consecutive values (the four paddings, say) against one base.
void resolve_percent4(CSSValue* values, const SizeRequest& base);

// Rounds a float product to int, halves away from zero, saturating at the int range (NaN gives 0).
int round_to_int(float value);

} // namespace qorhtml
