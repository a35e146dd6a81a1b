#include "aztec/src/aztecgen.h"
#include "aztec/src/encode_aztec.h"
#include "common/image/mono_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first four bytes are the options (flags, reader initialisation, symbol,
// redundancy), the rest the data. Every result code is allowed; a symbol must
// be square, of a size the format allows, with modules 0 or 1, and the barcode
// adapter must draw the same size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    AztecOptions options{};
    options.flags = data[0] & 7;
    options.reader_initialization = data[1];
    options.symbol = data[2];
    options.redundancy = data[3];
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const int length = static_cast<int>(size - 4);

    const AztecOptions* used = (data[0] & 8) ? nullptr : &options; // bit 3: no options at all
    AztecResult* result = nullptr;
    const int rc = aztec_generate(&result, bytes, length, used);
    if (rc < 0 || rc > 5)
        std::abort();
    if (rc != AZTEC_OK)
        return 0;
    const int side = result->width;
    if (side != result->height || side < 15 || side > 151 || side % 2 == 0 || result->modules == nullptr)
        std::abort();
    for (int i = 0; i < side * side; ++i)
        if (result->modules[i] > 1)
            std::abort();
    aztec_release(result);

    // the adapter gives only a redundancy: compare where the options say no more
    if (used == nullptr || !(options.flags & 3)) {
        qorhtml::MonoBitmap bitmap;
        const int percentage = (used && (options.flags & 4)) ? options.redundancy : 23;
        if (!qorhtml::encode_aztec(bitmap, bytes, length, percentage) || bitmap.width != side ||
            bitmap.height != side)
            std::abort();
    }
    return 0;
}
