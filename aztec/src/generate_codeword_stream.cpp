/*
 * Cuts the bit stream into codewords that are never all zeros or all ones. The number of codewords
 * thus depends on the data as well as on the size.
 */
#include "aztec/src/generate_codeword_stream.h"

#include "aztec/src/base/assertion.h"

#include <cstddef>

namespace aztec {

namespace {
const char kUnit[] = "aztec/src/generate_codeword_stream";
}

void generate_codeword_stream(codeword_vector& out, const bit_vector& bits, unsigned codeword_size)
{
    require(codeword_size >= 2 && codeword_size <= 16, kUnit, "codeword_size >= 2");
    require(!bits.empty(), kUnit, "!bits.empty()");
    out.reserve(2000);
    const unsigned b = codeword_size;
    const unsigned upper = (1u << b) - 2; // all bits but the lowest
    const std::size_t total = bits.size();
    std::size_t pos = 0;
    while (pos < total) {
        const std::size_t available = total - pos;
        const std::size_t taken = available < b ? available : b;
        unsigned v = 0;
        for (std::size_t i = 0; i < taken; ++i)
            v = (v << 1) | bits[pos + i];
        for (std::size_t i = taken; i < b; ++i)
            v = (v << 1) | 1u; // the last codeword is padded with ones
        const unsigned head = v & upper;
        // With b = 6, upper is 62: 000000 is written as 1 and 111111 as 62.
        if (head == 0 || head == upper) {
            // b - 1 equal bits: a complementary bit is stuffed after them
            out.push_back(static_cast<std::uint16_t>(head == 0 ? 1 : upper));
            // The lowest bit of a full codeword was replaced, so it is read again as the first bit
            // of the next one. In a short last codeword only padding was replaced, and all
            // remaining bits are consumed.
            pos += taken < b ? taken : b - 1;
        } else {
            out.push_back(static_cast<std::uint16_t>(v));
            pos += taken;
        }
    }
}

} // namespace aztec
