#pragma once

#include "common/base/base64.h"
#include "common/base/string_helpers.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qorhtml {

// Writes the shortest UTF-8 form of a value (up to six bytes for values beyond
// U+10FFFF) at `out`, which must have room for six; the number of bytes written.
std::size_t encodeUtf8(uint32_t value, char* out);
// Appends the shortest UTF-8 form of a value.
void appendUtf8(std::string& out, uint32_t value);

// CESU-8 (a character above U+FFFF as two 3-byte surrogates) to UTF-8; malformed
// sequences and unpaired high surrogates are dropped.
std::string cesu8ToUtf8(const std::string& text);
void cesu8ToUtf8(std::string& out, const std::string& text);

// UTF-8 to CESU-8; zero bytes are dropped, each malformed sequence becomes ED AE BF ED BF BF.
std::string utf8ToCesu8(const std::string& text);
void utf8ToCesu8(std::string& out, const std::string& text);

// UTF-8 to 32-bit code points (FriBidi's conversion); an incomplete final sequence is dropped.
std::u32string utf8ToUcs4(const std::string& text);
// 32-bit code points to UTF-8 (FriBidi's conversion).
std::string ucs4ToUtf8(const std::u32string& text);

// 16-bit units to UTF-8; a surrogate pair becomes one 4-byte character, a lone
// surrogate is written as its own 3-byte sequence.
std::string utf16ToUtf8(const std::u16string& text);
// The same for zero-terminated units; null gives "".
std::string utf16ToUtf8(const char16_t* text);

// UTF-8 to 16-bit units; characters above U+FFFF become surrogate pairs, malformed
// sequences and values above U+10FFFF are dropped.
std::u16string utf8ToWide(const std::string& text);

// Replaces "%" and up to two following bytes by the byte their hexadecimal number gives.
std::string percentDecode(const std::string& text);

// Keeps letters, digits and "!'()*-.~_"; every other byte becomes "%XX".
std::string encodeURIComponent(const std::string& text);

// Keeps letters, digits and "!$%&'()*+,-./:;=?[\]^`{|}~_"; every other byte becomes "%XX".
std::string encodeURI(const std::string& text);
void encodeURI(std::string& out, const std::string& text);

// C backslash escapes for control bytes, quotes and the backslash.
std::string cEscape(const std::string& text);
// Undoes C backslash escapes, with octal and "\x" numbers.
std::string cUnescape(const std::string& text);

} // namespace qorhtml
