/*
 * Builds the ring that tells a reader the layer count and the data codeword count, both stored
 * minus one and protected by check words over 4-bit words.
 */
#include "aztec/src/generate_mode_message.h"

#include "aztec/src/add_reed_solomon_checkwords.h"
#include "aztec/src/base/assertion.h"
#include "aztec/src/base/bin_dec_conversion.h"
#include "aztec/src/symbol_info.h"

namespace aztec {

namespace {
const char kUnit[] = "aztec/src/generate_mode_message";
}

void generate_mode_message(bit_vector& out, const symbol_info& info, std::size_t data_codewords)
{
    const auto& mode = info.mode_message;
    require(data_codewords >= 1, kUnit, "data_codewords >= 1");
    unsigned length = static_cast<unsigned>(data_codewords - 1);
    // choose_aztec_symbol accepts a symbol for reader initialisation only if the count leaves this
    // bit clear, so setting it loses nothing.
    if (info.reader_initialization)
        length |= 1u << (mode.bits_on_message_length - 1);

    bit_vector fields;
    dec_to_bin(fields, static_cast<unsigned>(info.data_message.layers - 1), mode.bits_on_symbol_size);
    dec_to_bin(fields, length, mode.bits_on_message_length);
    codeword_vector words;
    // A compact symbol with 3 layers and 20 codewords gives 10 and 010011, regrouped as 1001 0011,
    // the words 9 and 3; five check words follow.
    bin_to_dec(words, fields, fields.size() / mode.codeword_size);
    add_reed_solomon_checkwords(words, mode.codeword_size, mode.codeword_count - words.size());

    bit_vector message;
    for (const std::uint16_t word : words)
        dec_to_bin(message, word, mode.codeword_size);
    require(message.size() % 4 == 0, kUnit, "message.size() % 4 == 0");

    // the inserted bits are the orientation marks at the ring's corners
    static const std::uint8_t marks[5][3] = {{1}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}, {1, 1}};
    // The lengths add up to 12, so 28 message bits make a ring of 40 and 40 make one of 52.
    static const std::size_t mark_lengths[5] = {1, 3, 3, 3, 2};
    const std::size_t quarter = message.size() / 4;
    for (std::size_t q = 0; q <= 4; ++q) {
        out.insert(out.end(), marks[q], marks[q] + mark_lengths[q]);
        if (q < 4)
            out.insert(out.end(), message.begin() + static_cast<std::ptrdiff_t>(q * quarter),
                       message.begin() + static_cast<std::ptrdiff_t>((q + 1) * quarter));
    }
}

} // namespace aztec
