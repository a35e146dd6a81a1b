#pragma once

#include "common/engine/html_backend.h"
#include "common/engine/style/font_style.h"

#include <cstdint>

namespace qorhtml {

// Inherited properties carried down the document build, from an element to its content.
struct HtmlBackend::InheritedStyle {
    explicit InheritedStyle(const FontStyle& font = FontStyle()) : font(font) {}

    FontStyle font; // family, size, line height, flags, colours, text-align
    uint32_t background_color[CSS::kStateCount] = {0, 0, 0, 0, 0}; // copied into TEXT Blocks
    int align = 0;                                                 // 0 unset, 1 left, 2 center, 3 right
    int valign = 0;                                                // 0 unset, 1 top, 2 middle, 3 bottom
    int z_level = 0;
    unsigned char embedding_open = 0; // an inline element of this record opened a bidi embedding
    int white_space = 0;              // 0 normal, 1 nowrap, 2 pre-line, 3 pre-wrap, 4 pre
    int word_break = 0;               // 0 normal, 1 break-word, 2 break-all
    int direction = 0;                // 0 unset, 1 ltr, 2 rtl
};

} // namespace qorhtml
