/*
 * Converts between numbers and bits held one per element, most significant first. Both functions
 * append, so earlier output stays in place.
 */
#include "aztec/src/base/bin_dec_conversion.h"

#include "aztec/src/base/assertion.h"

namespace aztec {

namespace {
const char kUnit[] = "aztec/src/base/bin_dec_conversion";
}

void dec_to_bin(bit_vector& out, unsigned value, unsigned bits)
{
    require(bits <= 32, kUnit, "bits <= 32");
    // Shifting a 32-bit value by 32 is undefined, so that width is tested first.
    require(bits == 32 || (value >> bits) == 0, kUnit, "value < (1 << bits)");
    const std::size_t start = out.size();
    out.resize(start + bits);
    std::uint8_t* to = out.data() + start;
    for (unsigned i = bits; i-- > 0;)
        *to++ = static_cast<std::uint8_t>((value >> i) & 1u);
}

void bin_to_dec(codeword_vector& out, const bit_vector& bits, std::size_t groups)
{
    // Must come before the modulo and the division, which need a non-zero divisor.
    require(groups > 0, kUnit, "groups > 0");
    require(bits.size() % groups == 0, kUnit, "bits.size() % groups == 0");
    const std::size_t width = bits.size() / groups;
    // Wider groups would lose their top bits in the 16-bit codeword.
    require(width <= 16, kUnit, "width <= 16");
    for (std::size_t g = 0; g < groups; ++g) {
        unsigned value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 1) | (bits[g * width + i] & 1u);
        out.push_back(static_cast<std::uint16_t>(value));
    }
}

} // namespace aztec
