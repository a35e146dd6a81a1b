#pragma once

#include <map>
#include <string>

namespace qorgui {

// The text of an element attribute, or a copy of `fallback` when the element has none (a null
// fallback gives the empty text). An attribute written without a value yields the empty text.
std::string get_attribute(const std::map<std::string, std::string>& attributes, const char* name,
                          const char* fallback);

// An attribute's number as atoi reads it (saturating instead of overflowing) when its text is not
// empty, else `fallback`.
int number_or(const std::map<std::string, std::string>& attributes, const char* name, int fallback);

// A size argument of a command against a reference size (the dialog's or a list's height or
// width): empty gives half the reference, a number followed by '%' that share of it, any other text
// its leading number (atoi). Integer arithmetic truncating toward zero; results beyond int saturate.
int parse_size(const std::string& text, int reference);

// The volume an "audio.volume" argument asks for: "+N" and "-N" move `current` by atoi of N, any
// other text is atoi of itself; limited to 0..100. The argument is not empty.
int parse_volume(const std::string& argument, int current);

} // namespace qorgui
