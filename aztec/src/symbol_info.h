#pragma once

namespace aztec {

// The chosen symbol as the layout steps see it. Heights and widths are in logical
// coordinates (full-range symbols leave out the reference-grid lines).
struct symbol_info {
    int size = 0; // modules per side
    bool compact = false;
    bool reader_initialization = false;

    struct {
        int layer_width = 0;
        int layers = 0;
        int first_layer_height = 0;
        int center = 0; // value of the innermost block
    } bulls_eye;

    struct {
        int layer_width = 0;
        int first_layer_height = 0;
        int layers = 0;
        int codeword_count = 0;
        int codeword_size = 0;
    } data_message;

    struct {
        int layer_width = 0;
        int first_layer_height = 0;
        int bits_on_symbol_size = 0;
        int bits_on_message_length = 0;
        int codeword_count = 0;
        int codeword_size = 0;
    } mode_message;
};

} // namespace aztec
