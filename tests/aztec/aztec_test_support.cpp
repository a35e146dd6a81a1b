/*
 * Wraps the generator's C interface for the tests: options are built from plain integers, a result
 * is copied into strings and released, and table rows are found by kind and layer count.
 */
#include "aztec_test_support.h"

#include "aztec/src/symbol_table.h"

namespace qortest {

std::vector<std::string> aztecRows(const std::string& data, const AztecOptions* options, int* code)
{
    AztecResult* result = nullptr;
    const int rc = aztec_generate(&result, data.data(), static_cast<int>(data.size()), options);
    if (code)
        *code = rc;
    std::vector<std::string> rows;
    // Leaves before the result is touched; the code has already been handed to the caller.
    if (rc != AZTEC_OK)
        return rows;
    // Row 0 of the modules is the bottom one, so counting down puts the top row first.
    for (int i = result->height; i-- > 0;) {
        std::string row;
        for (int x = 0; x < result->width; ++x)
            row += result->modules[i * result->width + x] ? '#' : '.';
        rows.push_back(row);
    }
    aztec_release(result);
    return rows;
}

AztecOptions aztecOptions(int readerInitialization, int symbol, int redundancy)
{
    // Starts with no flag set. Zero is a real value for each field, so only a negative argument
    // means unset.
    AztecOptions options{};
    if (readerInitialization >= 0) {
        options.flags |= 1;
        options.reader_initialization = static_cast<unsigned char>(readerInitialization);
    }
    if (symbol >= 0) {
        options.flags |= 2;
        options.symbol = static_cast<unsigned char>(symbol);
    }
    if (redundancy >= 0) {
        options.flags |= 4;
        options.redundancy = static_cast<unsigned char>(redundancy);
    }
    return options;
}

int aztecSymbolIndex(bool compact, int layers)
{
    for (std::size_t i = 0; i < aztec::kSymbolCount; ++i)
        if ((aztec::symbol_table[i].compact != 0) == compact && aztec::symbol_table[i].layers == layers)
            return static_cast<int>(i);
    // Callers that use the result as an index must rule out -1.
    return -1;
}

} // namespace qortest
