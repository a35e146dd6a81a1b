#pragma once

namespace qorhtml {

class MonoBitmap;

// EAN/UPC symbols, one row with guard bars and no quiet zone. `data` is
// NUL-terminated; its last digit is drawn as the check digit without being
// computed or verified. False for a wrong length or a byte that is not a digit.

// 13 digits, 95 modules.
bool encode_ean13(MonoBitmap& bitmap, const char* data);
// 8 digits, 67 modules.
bool encode_ean8(MonoBitmap& bitmap, const char* data);
// 12 digits, 95 modules.
bool encode_upca(MonoBitmap& bitmap, const char* data);
// 8 digits, the number system "0" or "1" first, 51 modules.
bool encode_upce(MonoBitmap& bitmap, const char* data);

} // namespace qorhtml
