#pragma once

#include <string>

namespace qorprt {

// Style word bits shared by requests and scanned faces.
constexpr unsigned kStyleItalic = 0x1;       // bit 0
constexpr unsigned kStyleWidthMask = 0xF0;   // bits 4-7: width class 1-9, 0 not given
constexpr unsigned kStyleWeightMask = 0xF00; // bits 8-11: weight class in hundreds 1-9, 0 not given

// One face found in the fonts folders.
struct FontFace {
    std::string family; // family name as the font names it, lower-cased
    unsigned style = 0; // italic, width class (5 stored as 0), weight class (4 stored as 0)
    std::string path;   // full path of the font file
    int index = 0;      // face index within the file
};

// A generic name that stands for an installed family.
struct FontAlias {
    std::string name;
    std::string target;
};

} // namespace qorprt
