#pragma once

#include <string>

namespace panelscope {

// The text without its leading "0" characters while more than one character remains: "007" gives
// "7", "000" gives "0".
std::string strip_leading_zeros(const std::string& text);

} // namespace panelscope
