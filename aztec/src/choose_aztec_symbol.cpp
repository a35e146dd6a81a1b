#include "aztec/src/choose_aztec_symbol.h"

#include "aztec/src/base/assertion.h"
#include "aztec/src/generate_codeword_stream.h"
#include "aztec/src/generate_symbol_info.h"
#include "aztec/src/generator_exception.h"
#include "aztec/src/symbol_table.h"

#include <cstddef>

namespace aztec {

namespace {

const char kUnit[] = "aztec/src/choose_aztec_symbol";

bool allowed(std::size_t index, const symbol_format& format, unsigned symbol)
{
    if (symbol == 1)
        return format.compact != 0;
    if (symbol == 2)
        return format.compact == 0;
    if (symbol >= 3)
        return index + 3 == symbol;
    return true;
}

} // namespace

symbol_info choose_aztec_symbol(const bit_vector& bits, unsigned redundancy, unsigned symbol,
                                bool reader_initialization)
{
    require(redundancy <= 99, kUnit, "redundancy <= 99");
    if (bits.empty())
        throw generator_exception(1);

    codeword_vector codewords;
    unsigned codeword_size = 0;
    for (std::size_t index = 0; index < kSymbolCount; ++index) {
        const symbol_format& format = symbol_table[index];
        if (!allowed(index, format, symbol))
            continue;
        if (format.codeword_size != codeword_size) {
            // bit stuffing makes the count depend on the codeword size
            codeword_size = format.codeword_size;
            codewords.clear();
            generate_codeword_stream(codewords, bits, codeword_size);
        }
        const unsigned long n = codewords.size();
        // the data codewords plus three fill at most (100 - redundancy) percent
        const unsigned long share = 100 - redundancy;
        const unsigned long needed = (100 * n + 300 + share - 1) / share;
        if (format.codeword_count < needed)
            continue;
        const symbol_info info = generate_symbol_info(format, reader_initialization);
        // the mode message carries n - 1 in its length field
        const unsigned long length_limit = 1ul << info.mode_message.bits_on_message_length;
        if (n - 1 >= length_limit)
            continue;
        if (!reader_initialization)
            return info;
        // a reader-initialisation symbol sets the length field's top bit: the
        // count must leave it free, and the marked count must exceed the symbol
        const unsigned long mask = 1ul << (info.mode_message.bits_on_message_length - 1);
        if (((n - 1) & mask) == 0 && ((n - 1) | mask) + 1 > format.codeword_count)
            return info;
    }
    throw generator_exception(2);
}

} // namespace aztec
