/*
 * Writes bytes as binary-shift runs: a 5-bit shift code, the run length, then 8 bits per byte.
 * Longer input simply starts another run.
 */
#include "aztec/src/generate_bit_stream.h"

#include "aztec/src/base/bin_dec_conversion.h"

#include <algorithm>
#include <cstddef>

namespace aztec {

namespace {
const unsigned kBinaryShift = 31; // B/S from the upper mode
}

void generate_bit_stream(bit_vector& out, const unsigned char* first, const unsigned char* last)
{
    out.reserve(20000);
    while (first < last) {
        const std::size_t run =
            std::min<std::size_t>(static_cast<std::size_t>(last - first), kMaxBinaryShiftRun);
        dec_to_bin(out, kBinaryShift, 5);
        if (run <= 31) {
            dec_to_bin(out, static_cast<unsigned>(run), 5);
        } else {
            // A zero length announces the 11-bit form: 40 bytes give 0, then 9. The maximum 2078
            // gives 2047, which just fits.
            dec_to_bin(out, 0, 5);
            dec_to_bin(out, static_cast<unsigned>(run - 31), 11);
        }
        for (std::size_t i = 0; i < run; ++i)
            dec_to_bin(out, first[i], 8);
        first += run;
    }
}

} // namespace aztec
