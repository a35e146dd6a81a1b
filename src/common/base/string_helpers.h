#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorhtml {

// The words between runs of white space, in order.
void splitWords(std::vector<std::string>& words, const std::string& text);

// The parts between occurrences of `separator`, empty ones included, each trimmed
// when `trimParts` is set; an empty text gives one empty part.
void split(std::vector<std::string>& parts, const std::string& text, char separator, bool trimParts);

// Tokens separated by white space; a token starting with ' or " runs to the same
// quote (or the end) and loses its quotes.
void splitQuoted(std::vector<std::string>& tokens, const std::string& text);

// Copy without leading and trailing white space.
std::string trim(const std::string& text);

// Copy with every byte passed through tolower.
std::string toLower(const std::string& text);

// Whether the two are equal once every byte of each is passed through tolower.
bool equalsNoCase(std::string_view a, std::string_view b);
// Byte order of the two once every byte is passed through tolower (without copying them): below,
// at or above 0 as a sorts before, with or after b.
int compareNoCase(std::string_view a, std::string_view b);

// Copies the environment variable into `value`; false, value untouched, when unset or name is null.
bool getEnv(const char* name, std::string& value);

// Whether a byte is white space to C's isspace in the "C" locale: space, tab, line feed, vertical tab,
// form feed, carriage return (whatever locale the process has set).
bool isCSpace(char c);

// atoi: leading white space, an optional sign and the leading digits, 0 when there are none; values
// beyond the int range saturate instead of overflowing, and set `*beyond` (when given) to whether
// they did.
int atoiSaturated(const char* text, bool* beyond = nullptr);

// Value of a hexadecimal digit (either case); -1 for any other byte.
int hexDigitValue(char c);

// Answer to integer properties that are not supported: always 0.
int getUnsupportedInt();

} // namespace qorhtml
