// Pictures as netpbm and giflib's tools decode them, for comparing the printer's decoders.
#pragma once

#include "prt/picture.h"

#include <string>
#include <vector>

namespace qorprt::test {

enum class Oracle {
    Pamtopnm, // pamtopnm, then its samples (pamtable) scaled v * 255 / maxval, alpha 255
    Pamtable, // the samples as netpbm reads the file, alpha from a second or fourth channel
    Giftopnm, // giftopnm with -alphaout: transparent pixels all zero
};

// The picture the tools make of a file; 0 x 0 when they fail.
Picture toolPicture(const std::string& path, Oracle how);

// Each row as the hexadecimal red, green, blue and alpha bytes of its pixels.
std::vector<std::string> hexRows(const Picture& picture);
// The size and the rows, for comparing whole pictures in one message.
std::string describe(const Picture& picture);

} // namespace qorprt::test
