#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <vector>

namespace qorhtml {

class MonoBitmap;
class PAM_IO;
class PixelBuffer;

// The Netpbm readers over a PAM_IO (a PAM_File or a PAM_Memory). Each reads from the magic
// on; a failure leaves an empty result. Every picture is at most 4096 x 4096 pixels, and a
// source that cannot hold the raster its header announces fails before anything is allocated.

// P2, P3, P5, P6 and PAM P7 as 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) bytes a
// pixel, samples scaled to 0..255. A P7 header ends at ENDHDR or at its first empty line,
// over-long line or the end of the data.
bool readPAM(PixelBuffer& image, PAM_IO& in);

// P1 and P4 as a bitmap whose set bits are ink.
bool readPBM(MonoBitmap& bitmap, PAM_IO& in);

// Any of P1 to P7 as RGBA: bitmaps black ink on opaque white, grey as equal red, green and
// blue, alpha 255 unless a P7 DEPTH of 2 or 4 carries it. A P7 header runs to ENDHDR, passing
// over empty and over-long lines; data that ends before ENDHDR fails.
bool readPNM(matrix<RGBA>& image, PAM_IO& in);

// The rows of a bitmap with the leftmost pixel in bit 0 of its byte, the order of X and
// FLTK bitmaps; bits past the width are clear.
std::vector<unsigned char> lsbFirstRows(const MonoBitmap& bitmap);

} // namespace qorhtml
