/*
 * Assembles a symbol in two stages: the data, mode and finder bits are generated first, then each
 * sequence is wrapped onto one shared grid using the layer sizes in the symbol description.
 */
#include "aztec/src/generate_single_barcode.h"

#include "aztec/src/full_symbol_matrix.h"
#include "aztec/src/generate_bulls_eye.h"
#include "aztec/src/generate_data_message.h"
#include "aztec/src/generate_mode_message.h"
#include "aztec/src/symbol_info.h"
#include "aztec/src/wrapping_clockwise.h"

#include <memory>

namespace aztec {

void generate_single_barcode(qorhtml::matrix<unsigned char>& grid, const symbol_info& info,
                             const codeword_vector& codewords)
{
    bit_vector data;
    generate_data_message(data, info, codewords);
    bit_vector ring;
    // This is the count without check words, since generate_data_message extends only its own
    // copy.
    generate_mode_message(ring, info, codewords.size());
    bit_vector eye;
    generate_bulls_eye(eye, info);

    const auto size = static_cast<unsigned>(info.size);
    grid.clear();
    // The grid needs its final size before the matrix is made, because full_symbol_matrix draws
    // the reference grid in its constructor.
    grid.resize(size, size, 0);
    std::unique_ptr<symbol_matrix> matrix;
    if (info.compact)
        matrix = std::make_unique<symbol_matrix>(grid);
    else
        matrix = std::make_unique<full_symbol_matrix>(grid);

    wrapping_clockwise(*matrix, data, info.data_message.layer_width, info.data_message.first_layer_height);
    wrapping_clockwise(*matrix, ring, info.mode_message.layer_width, info.mode_message.first_layer_height);
    wrapping_clockwise(*matrix, eye, info.bulls_eye.layer_width, info.bulls_eye.first_layer_height);
}

} // namespace aztec
