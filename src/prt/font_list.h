#pragma once

#include "prt/font_face.h"

#include <string>
#include <vector>

namespace qorprt {

// Folders named by a QOR_PRT_FONT_DIRS value (colon-separated, empty items dropped); an empty
// value gives the system and user font folders, the user's below `home` when that is known.
std::vector<std::string> parse_font_dirs(const std::string& setting, const std::string& home);

// The folders scanned for printer fonts, from QOR_PRT_FONT_DIRS and HOME.
std::vector<std::string> font_dirs();

// The family put first in the face list, so that a request that names no family (the list's first
// face) gets it: what the printer settings give without a font ("dejavu sans"), a family with bold
// and italic faces.
extern const char* const kFirstFontFamily;

// Scans the font folders into the process-wide face list while that list is empty; one thread
// scans at a time, the others wait for its result. The list is in a fixed order whatever the order
// of the folders and their listings: kFirstFontFamily's faces, then the others by family and style,
// faces of one family and style by path.
void build_font_list();

// The font file and face index for a request of `family` and `style`; false, the outputs
// untouched, when no face is known.
bool find_font_file(std::string& path, int& index, const std::string& family, unsigned style);

// A copy of the process-wide face list as it stands.
std::vector<FontFace> font_list_snapshot();

} // namespace qorprt
