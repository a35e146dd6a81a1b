#pragma once

namespace qorhtml {

// A width or height offered to layout, and the base against which percentages resolve:
// mode 0 no limit, 1 at most px, 2 exactly px. The engine's HtmlCore::SizeRequest names this type.
struct SizeRequest {
    int mode = 0;
    int px = 0;
};

} // namespace qorhtml
