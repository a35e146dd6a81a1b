#pragma once

namespace qorgui {

// One region of a display's layout, passed to the display server unchanged (negative right and
// bottom edges count from the display's right or bottom edge; flags belong to the server).
struct UIRegion {
    int id;
    int left;
    int top;
    int right;
    int bottom;
    int flags;
};

} // namespace qorgui
