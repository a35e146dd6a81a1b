#pragma once

#include <string>

namespace qorhtml {

class MonoBitmap;

// Encodes a 1-bit bitmap as a raw PBM file (P4: "P4\n<width> <height>\n", then the rows, a set
// bit black) into `out`, replacing its content. An empty bitmap gives a header of its size only.
void writePBM(std::string& out, const MonoBitmap& bitmap);

} // namespace qorhtml
