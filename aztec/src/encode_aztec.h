#pragma once

namespace qorhtml {

class MonoBitmap;

// Draws the Aztec symbol of `length` bytes with `percentage` (its low byte) of
// error correction, one pixel per dark module, no quiet zone. False when the
// generator refuses the data or the percentage.
bool encode_aztec(MonoBitmap& bitmap, const char* data, int length, int percentage);

} // namespace qorhtml
