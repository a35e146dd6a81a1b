#include "common/base/checksum.h"

#include <zlib.h>

namespace qorhtml {

unsigned crc32(const void* data, int length, unsigned start)
{
    if (length <= 0 || !data)
        return start;
    // zlib's CRC-32 is the same polynomial and inversion, many bytes per step
    return static_cast<unsigned>(::crc32(start, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

} // namespace qorhtml
