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

// Scans the font folders into the process-wide face list while that list is empty; one thread
// scans at a time, the others wait for its result.
void build_font_list();

// The font file and face index for a request of `family` and `style`; false, the outputs
// untouched, when no face is known.
bool find_font_file(std::string& path, int& index, const std::string& family, unsigned style);

// A copy of the process-wide face list as it stands.
std::vector<FontFace> font_list_snapshot();

} // namespace qorprt
