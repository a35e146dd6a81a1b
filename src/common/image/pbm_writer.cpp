#include "common/image/pbm_writer.h"

#include "common/image/mono_bitmap.h"

#include <algorithm>
#include <cstdio>

namespace qorhtml {

void writePBM(std::string& out, const MonoBitmap& bitmap)
{
    char header[32];
    const int length = std::snprintf(header, sizeof header, "P4\n%d %d\n", bitmap.width, bitmap.height);
    out.assign(header, static_cast<std::size_t>(length));
    // the bitmap's rows are P4's rows: bit 7 leftmost, padded to whole bytes
    const std::size_t raster = std::min(bitmap.bits.size(), static_cast<std::size_t>(bitmap.bytesPerRow) *
                                                                static_cast<std::size_t>(bitmap.height));
    out.append(reinterpret_cast<const char*>(bitmap.bits.data()), raster);
}

} // namespace qorhtml
