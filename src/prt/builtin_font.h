#pragma once

namespace qorprt {

// The built-in font: 8 x 12 dots per character, one byte per row, bit 7 the leftmost dot, 1 ink.
constexpr int kBuiltinGlyphWidth = 8;
constexpr int kBuiltinGlyphRows = 12;
// Row of a glyph that lies on the baseline; rows 0-9 are above it, rows 10 and 11 hold descenders.
constexpr int kBuiltinBaselineRow = 10;

// The twelve rows of the glyph of character c; the space's for characters outside 32..127.
const unsigned char* builtin_glyph(unsigned c);

} // namespace qorprt
