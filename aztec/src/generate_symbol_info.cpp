/*
 * Fills in the layer geometry and field widths of a symbol from its table format; apart from the
 * size, layer and codeword figures, they depend only on whether it is compact.
 */
#include "aztec/src/generate_symbol_info.h"

#include "aztec/src/symbol_table.h"

namespace aztec {

symbol_info generate_symbol_info(const symbol_format& format, bool reader_initialization)
{
    const bool compact = format.compact != 0;
    symbol_info info;
    info.size = format.size;
    info.compact = compact;
    info.reader_initialization = reader_initialization;

    info.bulls_eye.layer_width = 1;
    info.bulls_eye.layers = compact ? 5 : 6;
    info.bulls_eye.first_layer_height = compact ? 1 : 2;
    info.bulls_eye.center = compact ? 1 : 0;

    info.data_message.layer_width = 2;
    // The heights are outer sides and must nest: a compact eye is 1 + 2 * 4 = 9 wide, the mode
    // ring 11, the first data layer 15.
    info.data_message.first_layer_height = compact ? 15 : 18;
    info.data_message.layers = format.layers;
    info.data_message.codeword_count = format.codeword_count;
    info.data_message.codeword_size = format.codeword_size;

    info.mode_message.layer_width = 1;
    info.mode_message.first_layer_height = compact ? 11 : 14;
    info.mode_message.bits_on_symbol_size = compact ? 2 : 5;
    info.mode_message.bits_on_message_length = compact ? 6 : 11;
    info.mode_message.codeword_count = compact ? 7 : 10;
    info.mode_message.codeword_size = 4;
    return info;
}

} // namespace aztec
