/*
 * Turns data codewords into the bits of the data layers: check words fill the symbol's codeword
 * count, then the bits are laid down backwards and zeros fill the rest.
 */
#include "aztec/src/generate_data_message.h"

#include "aztec/src/add_reed_solomon_checkwords.h"
#include "aztec/src/base/assertion.h"
#include "aztec/src/symbol_info.h"

namespace aztec {

namespace {
const char kUnit[] = "aztec/src/generate_data_message";
}

unsigned data_layer_capacity(const symbol_info& info)
{
    const auto& message = info.data_message;
    // Sum over the layers, where layer k (from 0) has outer side first_layer_height + 2 * k *
    // layer_width. Height 15 and width 2 give 8 * 13 = 104 bits for one layer and 8 * 2 * 15 = 240
    // for two.
    const int capacity = 4 * message.layer_width * message.layers *
                         (message.first_layer_height + message.layer_width * (message.layers - 2));
    require(capacity > 0, kUnit, "capacity > 0");
    return static_cast<unsigned>(capacity);
}

void generate_data_message(bit_vector& out, const symbol_info& info, const codeword_vector& codewords)
{
    const auto& message = info.data_message;
    require(!codewords.empty(), kUnit, "!codewords.empty()");
    // Also keeps the unsigned subtraction that yields the number of check words from wrapping.
    require(codewords.size() <= static_cast<unsigned>(message.codeword_count), kUnit,
            "codewords.size() <= codeword_count");
    const unsigned capacity = data_layer_capacity(info);
    const unsigned size = static_cast<unsigned>(message.codeword_size);
    const unsigned used = static_cast<unsigned>(message.codeword_count) * size;
    require(used <= capacity, kUnit, "codeword_count * codeword_size <= capacity");

    // The check words are appended in place, so they go to a copy.
    codeword_vector words(codewords);
    add_reed_solomon_checkwords(words, size,
                                static_cast<unsigned>(message.codeword_count) - codewords.size());

    // the words' bits, most significant first, in reverse order: written from the
    // end of the used part backwards; the rest of the capacity stays zero
    const std::size_t start = out.size();
    out.resize(start + capacity, 0);
    // With 6-bit words, word 0 takes offsets used - 1 down to used - 6.
    std::uint8_t* to = out.data() + start + used;
    for (const std::uint16_t word : words)
        for (unsigned bit = size; bit-- > 0;)
            *--to = static_cast<std::uint8_t>((word >> bit) & 1u);
}

} // namespace aztec
