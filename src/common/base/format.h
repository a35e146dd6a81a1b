#pragma once

#include <cstdarg>
#include <string>

namespace qorhtml {

// Formatter modes: plain text, or HTML, where %S and %C insert escaped text.
constexpr int kFormatPlain = 0;
constexpr int kFormatHtml = 1;

// printf-style formatting into `out`, which is replaced; returns its length. Besides printf's
// conversions: %b (packed-BCD amount) and %m (hex dump) of a byte count given as "[n" or "[*",
// and a ',' before the precision for a decimal comma. The compiler checks the arguments of every
// format made of printf's own directives; a format that uses the additions goes through vformat.
// The length letters 'h' and 'l' change nothing: %ld reads an int and %lu an unsigned, as on the
// terminal, so a caller that holds a long converts it and writes %d.
int format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As format in HTML mode (%S and %C escape their text for HTML).
int formatHtml(std::string& out, const char* format, ...);

// formatHtml with an argument list.
int formatHtmlV(std::string& out, const char* format, va_list args);

// Formatting in the given mode (kFormatPlain or kFormatHtml) with an argument list.
int vformat(int mode, std::string& out, const char* format, va_list args);

} // namespace qorhtml
