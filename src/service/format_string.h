#pragma once

#include <string>

namespace qorgui {

// printf-style formatting in HTML mode (%S escapes its text) into a new string: the library's
// messages and names.
std::string formatString(const char* fmt, ...);

} // namespace qorgui
