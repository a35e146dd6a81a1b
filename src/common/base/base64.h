#pragma once

#include <string>
#include <vector>

namespace qorhtml {

// Base64 (RFC 4648) of `length` bytes into `out`, NUL-terminated; the text length,
// or -1 when `size` leaves no room for the text and its NUL. The input may lie in `out`.
int base64Encode(const void* data, int length, char* out, int size);

// Decodes base64, skipping bytes outside the alphabet; a negative `length` reads up
// to the NUL. The number of bytes written, or -1 when `size` is too small.
int base64Decode(const char* text, int length, void* out, int size);

// Decodes the payload after the first "," of a "data:" URL, or a whole text without
// "data:", as base64 (the media type and a ";base64" marker are not read); false
// without a comma or when nothing decodes.
bool decodeDataURL(std::vector<unsigned char>& out, const char* text);
bool decodeDataURL(std::vector<unsigned char>& out, const std::string& text);

} // namespace qorhtml
