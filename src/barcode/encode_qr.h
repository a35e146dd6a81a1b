#pragma once

namespace qorhtml {

class MonoBitmap;

// The QR Code symbol of `length` bytes (NUL bytes included) at error-correction
// level 0 L, 1 M, 2 Q, 3 H (any larger value M), in the smallest version that
// holds them, with a 4-module quiet zone: (w + 8) x (w + 8) for a symbol of w
// modules. False for empty data or data too long for the level.
bool encode_qr(MonoBitmap& bitmap, const unsigned char* data, unsigned length, unsigned level);

} // namespace qorhtml
