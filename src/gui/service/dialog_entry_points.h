#pragma once

#include <string>

namespace qorgui {

// Shows an HTML text as a dialog in a region and waits for it to end: its result, or -21 for a
// display out of range.
int uiDisplay(int display, int region, const std::string& text);

} // namespace qorgui
