#pragma once

#include <string>

namespace panelscope {

// One entry of a dialog's menu template: its text, its value and its options (bit 0: the entry is
// left out). The same three fields as the GUI service's menu entry, which the region records will
// hold once that type is in the tree; until then the viewer's files use this one.
struct MenuEntry {
    std::string text;
    int value = 0;
    int options = 0;
};

} // namespace panelscope
