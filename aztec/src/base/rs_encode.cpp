#include "aztec/src/base/rs_encode.h"

#include "aztec/src/base/assertion.h"

#include <vector>

namespace aztec {

namespace {

const char kUnit[] = "aztec/src/base/rs_encode";

// Field arithmetic through exponent and logarithm tables with α = 2. The
// exponent table is doubled so that a sum of two logarithms needs no modulo, and
// followed by zeros: `zero` stands for the logarithm of 0, so a product with a
// zero factor reads 0 without a branch.
struct galois_field {
    unsigned order; // number of non-zero elements, gf - 1
    unsigned zero;  // the logarithm that stands for 0
    std::vector<std::uint16_t> alog;
    std::vector<std::uint16_t> log;

    galois_field(unsigned gf, unsigned pp)
        : order(gf - 1), zero(2 * (gf - 1)), alog(4 * (gf - 1), 0), log(gf, 0)
    {
        unsigned value = 1;
        for (unsigned i = 0; i < order; ++i) {
            alog[i] = static_cast<std::uint16_t>(value);
            alog[i + order] = static_cast<std::uint16_t>(value);
            log[value] = static_cast<std::uint16_t>(i);
            value <<= 1;
            if (value >= gf)
                value ^= pp;
        }
    }
};

} // namespace

void rs_encode(std::uint16_t* words, std::size_t nd, std::size_t nc, unsigned gf, unsigned pp)
{
    require(gf >= 2 && gf <= 0x10000 && (gf & (gf - 1)) == 0, kUnit, "gf is a power of two");
    require(pp >= gf && pp < 2 * gf, kUnit, "highest bit of pp is gf");
    if (nc == 0)
        return;
    const galois_field field(gf, pp);

    // generator polynomial: the product of (x - 2^i) for i = 1 .. nc; a product
    // with the root 2^i is the exponent of the other factor plus i
    std::vector<unsigned> c(nc + 1, 0);
    c[0] = 1;
    for (std::size_t i = 1; i <= nc; ++i) {
        const unsigned shift = static_cast<unsigned>(i % field.order);
        c[i] = c[i - 1];
        for (std::size_t j = i - 1; j >= 1; --j)
            c[j] = (c[j] ? field.alog[field.log[c[j]] + shift] : 0u) ^ c[j - 1];
        c[0] = field.alog[field.log[c[0]] + shift];
    }
    // coefficients as logarithms, in the order the division below walks them
    std::vector<unsigned> logc(nc);
    for (std::size_t i = 0; i < nc; ++i) {
        const unsigned coefficient = c[nc - 1 - i];
        logc[i] = coefficient ? field.log[coefficient] : field.zero;
    }
    const std::uint16_t* alog = field.alog.data();

    std::uint16_t* check = words + nd;
    for (std::size_t i = 0; i < nc; ++i)
        check[i] = 0;
    for (std::size_t d = 0; d < nd; ++d) {
        require(words[d] < gf, kUnit, "words[d] < gf");
        const unsigned e = words[d] ^ check[0];
        if (e == 0) {
            for (std::size_t i = 0; i + 1 < nc; ++i)
                check[i] = check[i + 1];
            check[nc - 1] = 0;
            continue;
        }
        const unsigned loge = field.log[e];
        for (std::size_t i = 0; i + 1 < nc; ++i)
            check[i] = static_cast<std::uint16_t>(check[i + 1] ^ alog[loge + logc[i]]);
        check[nc - 1] = alog[loge + logc[nc - 1]];
    }
}

} // namespace aztec
