/*
 * Runs the generator behind a plain C interface. The options are checked and turned into settings
 * first; then the bytes become a bit stream, the bits pick a symbol and are cut into codewords at
 * that symbol's codeword size, and the drawn grid is copied into malloc memory that the caller
 * owns. Errors travel inside as exceptions and leave as result codes.
 */
#include "aztec/src/aztecgen.h"

#include "aztec/src/base/bit_vector.h"
#include "aztec/src/choose_aztec_symbol.h"
#include "aztec/src/generate_bit_stream.h"
#include "aztec/src/generate_codeword_stream.h"
#include "aztec/src/generate_single_barcode.h"
#include "aztec/src/generator_exception.h"
#include "aztec/src/symbol_info.h"
#include "aztec/src/symbol_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

// Arguments the caller got wrong.
class invalid_parameter_exception : public std::exception {};

// More bytes than this never fit: the largest symbol has 1664 codewords of 12
// bits, and every byte takes 8 bits of the stream. Longer input is refused before
// its bit stream is built, so no length can make the generator allocate more.
constexpr int kMaxInputBytes = 1664 * 12 / 8;

// The values used when no options are given or a flag bit is clear.
struct settings {
    bool reader_initialization = false;
    unsigned symbol = 0;
    unsigned redundancy = 23;
};

// Copies a field only if its flag bit is set, so the value of an unflagged field is neither
// checked nor used.
settings validate(AztecResult** out, const char* data, int length, const AztecOptions* options)
{
    // Null data passes with length 0: the bit stream then stays empty and choose_aztec_symbol
    // reports it as missing input.
    if (out == nullptr || (length != 0 && data == nullptr) || length < 0)
        throw invalid_parameter_exception();
    settings s;
    if (options == nullptr)
        return s;
    if (options->flags & 1) {
        if (options->reader_initialization > 1)
            throw invalid_parameter_exception();
        s.reader_initialization = options->reader_initialization == 1;
    }
    if (options->flags & 2) {
        // Values from 3 on name table entry symbol - 3, so the last entry, kSymbolCount - 1, is
        // reached by kSymbolCount + 2.
        if (options->symbol > aztec::kSymbolCount + 2)
            throw invalid_parameter_exception();
        s.symbol = options->symbol;
    }
    if (options->flags & 4) {
        if (options->redundancy > 99)
            throw invalid_parameter_exception();
        s.redundancy = options->redundancy;
    }
    return s;
}

// Writes *out only on success or when the result cannot be allocated; an exception leaves it as it
// was.
int generate(AztecResult** out, const char* data, int length, const AztecOptions* options)
{
    const settings s = validate(out, data, length, options);
    if (length > kMaxInputBytes)
        throw aztec::generator_exception(2);

    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    aztec::bit_vector bits;
    if (length > 0)
        aztec::generate_bit_stream(bits, bytes, bytes + length);
    const aztec::symbol_info info =
        aztec::choose_aztec_symbol(bits, s.redundancy, s.symbol, s.reader_initialization);
    aztec::codeword_vector codewords;
    aztec::generate_codeword_stream(codewords, bits, static_cast<unsigned>(info.data_message.codeword_size));
    qorhtml::matrix<unsigned char> grid;
    aztec::generate_single_barcode(grid, info, codewords);

    // Multiplied in 64 bits, so the range checks below see the true product and not a wrapped one.
    const std::uint64_t cells = std::uint64_t(grid.width()) * grid.height();
    auto* result = static_cast<AztecResult*>(std::malloc(sizeof(AztecResult)));
    unsigned char* modules = nullptr;
    if (cells > 0 && cells <= 0xffffffffu)
        modules = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(cells)));
    // Either allocation may have failed alone; free accepts null, so both pointers can be released
    // without telling the cases apart.
    if (result == nullptr || (cells > 0 && modules == nullptr) || cells > 0xffffffffu) {
        std::free(modules);
        std::free(result);
        *out = nullptr;
        return AZTEC_OUT_OF_MEMORY;
    }
    if (cells > 0)
        std::memcpy(modules, grid.data(), static_cast<std::size_t>(cells));
    result->modules = modules;
    result->width = static_cast<int>(grid.width());
    result->height = static_cast<int>(grid.height());
    *out = result;
    return AZTEC_OK;
}

} // namespace

extern "C" int aztec_generate(AztecResult** out, const char* data, int length, const AztecOptions* options)
{
    // No exception may cross the C boundary, hence the final catch-all.
    try {
        return generate(out, data, length, options);
    } catch (const aztec::generator_exception& e) {
        if (e.code() == 1)
            return AZTEC_NO_INPUT_DATA;
        if (e.code() == 2)
            return AZTEC_TOO_MUCH_INPUT_DATA;
        return AZTEC_FAILURE;
    } catch (const invalid_parameter_exception&) {
        return AZTEC_INVALID_PARAMETER;
    } catch (const std::bad_alloc&) {
        return AZTEC_OUT_OF_MEMORY;
    } catch (...) {
        return AZTEC_FAILURE;
    }
}

extern "C" int aztec_release(AztecResult* result)
{
    if (result == nullptr)
        return 0;
    // generate allocates no modules when a dimension is 0, so there is nothing to free then.
    if (result->width != 0 && result->height != 0)
        std::free(result->modules);
    std::free(result);
    return 0;
}
