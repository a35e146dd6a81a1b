#pragma once

namespace qorhtml {

class MonoBitmap;

// Interleaved 2 of 5 of the digits of `data` (NUL-terminated; an odd count gets a
// leading "0"), one row of 9 * n + 9 modules; false for any byte that is not a
// digit or a symbol wider than kMaxBarcodeSide.
bool encode_interleaved_2of5(MonoBitmap& bitmap, const char* data);

} // namespace qorhtml
