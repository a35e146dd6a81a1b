#pragma once

#include <cstdint>
#include <string>

namespace qorhtml {

// Code point of the character reference at `text` ("&name;", "&#65;", "&#x41;"), or -1 when it is
// not one. Numbers that are no valid code point (0, surrogates, beyond U+10FFFF) give U+FFFD.
// A null `end` means the text runs to its terminating zero byte; nothing past `end` is read.
int32_t decode_entity(const char* text, const char* end = nullptr);

// Copy of begin..end with the character references replaced by UTF-8; unknown or malformed
// references vanish with their terminator. A null `end` means up to the terminating zero byte.
std::string decode_entities(const char* begin, const char* end = nullptr);

} // namespace qorhtml
