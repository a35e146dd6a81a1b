#pragma once

#include "prt/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>
#include <vector>

namespace qorprt {

// The two OS/2 numbers a style word takes from a face.
struct Os2Classes {
    unsigned weight = 0; // usWeightClass, 100 to 900
    unsigned width = 0;  // usWidthClass, 1 to 9
};

// Style word of a face: FreeType's italic flag, then the OS/2 weight and width classes (normal
// ones left out), or weight 7 for FreeType's bold flag when the face has no OS/2 table.
unsigned font_style_word(bool italic, bool bold, std::optional<Os2Classes> os2);

// True for a path whose name ends in one of the font file extensions (any case).
bool is_font_file_name(const std::string& path);

// Faces of the font files in `directories` and their subfolders, in scan order: entries of a
// folder in byte order of their names, a subfolder scanned where it stands. Every folder is
// entered once, however many links lead to it; names ending in ".fon" are skipped.
std::vector<FontFace> scan_font_dirs(FT_Library library, const std::vector<std::string>& directories);
// The same for one folder.
std::vector<FontFace> scan_font_dir(FT_Library library, const std::string& directory);

// Orders faces by family (without regard to case), then by style word, then by path and face
// index, so that the order does not depend on the order the folders were scanned in; with
// `first_family`, the faces of that family (as scanned, lower case) come before all others.
void sort_font_faces(std::vector<FontFace>& faces, const std::string& first_family = std::string());

} // namespace qorprt
