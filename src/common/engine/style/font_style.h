#pragma once

#include "common/css/css_value.h"
#include "common/engine/html_backend.h"

#include <cstdint>
#include <string>

namespace qorhtml {

// Font and text colours of a Block; shared between Blocks whose styles are equal.
class HtmlBackend::FontStyle {
public:
    FontStyle(const std::string& family = "times", int size = 12, int flags = 0, uint32_t color = 255);

    bool operator==(const FontStyle& other) const;
    bool operator!=(const FontStyle& other) const { return !(*this == other); }
    // Applies the font declarations of an element: colours of every state, the rest from row 0.
    void parse(DeclarationTable table);

    std::string family;   // lower case
    int size;             // pixels
    CSSValue line_height; // a bare number is stored as a percentage
    // bit 0 italic; 1 underline; 2 line-through; 3 overline; 4-7 stretch code;
    // 8-11 weight / 100; 31 text-overflow ellipsis
    int flags;
    uint32_t color[CSS::kStateCount]; // packed 0xRRGGBBAA per interaction state
    int text_align = 0;               // 0 unset, 1 left, 2 center, 3 right, 4 justify
};

} // namespace qorhtml
