#pragma once

#include <map>
#include <string>

namespace qorgui {

// How the dialog reads the texts its elements carry: attributes of the page and the size
// arguments of commands.

// The attribute's text, or `fallback` when the element has no such attribute (an attribute
// present with an empty text gives the empty text).
std::string get_attribute(const std::map<std::string, std::string>& attributes, const char* name,
                          const char* fallback);

// A size argument against a reference length: "" half of it, "N%" N percent of it, else the
// number itself (as atoi reads it, saturating); integer arithmetic truncating toward zero.
int parse_size(const std::string& text, int reference);

} // namespace qorgui
