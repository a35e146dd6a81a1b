#pragma once

#include <optional>
#include <vector>

namespace qorhtml {

class MonoBitmap;

// Code 128 codewords of `data` (NUL-terminated; bytes 0-127 are ASCII, 128-131
// the function characters FNC1-FNC4): the start code, the data in the chosen code
// sets with CODE/SHIFT changes, the modulo-103 check value and the stop code 106.
// Empty for a byte above 131 or a symbol wider than kMaxBarcodeSide modules.
std::optional<std::vector<int>> code128_codewords(const unsigned char* data);

// The symbol of code128_codewords as one row of 11 * k + 2 modules for k codewords.
bool encode_code128(MonoBitmap& bitmap, const unsigned char* data);

} // namespace qorhtml
