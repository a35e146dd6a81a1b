#include "aztec/src/add_reed_solomon_checkwords.h"

#include "aztec/src/base/assertion.h"
#include "aztec/src/base/rs_encode.h"

namespace aztec {

namespace {

const char kUnit[] = "aztec/src/add_reed_solomon_checkwords";

// Primitive polynomial of the field GF(2^codeword_size); 0 for a size without one.
unsigned primitive_polynomial(unsigned codeword_size)
{
    switch (codeword_size) {
    case 4:
        return 19; // x^4 + x + 1
    case 6:
        return 67; // x^6 + x + 1
    case 8:
        return 301; // x^8 + x^5 + x^3 + x^2 + 1
    case 10:
        return 1033; // x^10 + x^3 + 1
    case 12:
        return 4201; // x^12 + x^6 + x^5 + x^3 + 1
    default:
        return 0;
    }
}

} // namespace

void add_reed_solomon_checkwords(codeword_vector& codewords, unsigned codeword_size, std::size_t nc)
{
    const unsigned pp = primitive_polynomial(codeword_size);
    require(pp != 0, kUnit, "codeword size with a Galois field");
    const std::size_t nd = codewords.size();
    codewords.resize(nd + nc, 0);
    rs_encode(codewords.data(), nd, nc, 1u << codeword_size, pp);
}

} // namespace aztec
