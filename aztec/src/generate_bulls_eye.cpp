/*
 * Produces the finder pattern from the centre outward, as bits that are placed later.
 */
#include "aztec/src/generate_bulls_eye.h"

#include "aztec/src/symbol_info.h"

namespace aztec {

void generate_bulls_eye(bit_vector& out, const symbol_info& info)
{
    const auto& eye = info.bulls_eye;
    const auto center = static_cast<std::uint8_t>(eye.center);
    out.insert(out.end(), static_cast<std::size_t>(eye.first_layer_height * eye.first_layer_height), center);
    for (int i = 0; i + 1 < eye.layers; ++i) {
        // A ring around a square of side s has 4 * (s + 1) modules: 8 around side 1, then 16
        // around side 3.
        const int ring = 4 * (eye.first_layer_height + 2 * i + 1);
        out.insert(out.end(), static_cast<std::size_t>(ring),
                   static_cast<std::uint8_t>((i + eye.center + 1) % 2));
    }
}

} // namespace aztec
