#include "common/base/checksum.h"

#include <array>

namespace qorhtml {

namespace {

// Reflected polynomial of CRC-32/ISO-HDLC.
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

unsigned crc32(const void* data, int length, unsigned start)
{
    if (length <= 0 || !data)
        return start;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~static_cast<uint32_t>(start);
    for (int i = 0; i < length; ++i)
        c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace qorhtml
