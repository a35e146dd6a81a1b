#include "aztec/src/encode_aztec.h"

#include "aztec/src/aztecgen.h"
#include "common/image/mono_bitmap.h"

#include <new>

namespace qorhtml {

bool encode_aztec(MonoBitmap& bitmap, const char* data, int length, int percentage)
{
    AztecOptions options{};
    options.flags = 4; // only the redundancy is given
    options.redundancy = static_cast<unsigned char>(percentage & 0xff);
    AztecResult* result = nullptr;
    if (aztec_generate(&result, data, length, &options) != AZTEC_OK)
        return false;
    try {
        bitmap.create(result->width, result->height);
    } catch (const std::bad_alloc&) {
        // a failure is a result here too
        aztec_release(result);
        return false;
    }
    // the generator's row 0 is the bottom row: turn the rows upside down
    for (int i = 0; i < result->height; ++i) {
        const unsigned char* row = result->modules + static_cast<long>(i) * result->width;
        for (int x = 0; x < result->width; ++x)
            if (row[x] == 1)
                bitmap.setPixelUnchecked(x, result->height - 1 - i, 1);
    }
    aztec_release(result);
    return true;
}

} // namespace qorhtml
