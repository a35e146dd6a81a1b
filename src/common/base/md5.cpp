/*
 * Computes MD5 digests incrementally and renders one as upper-case hexadecimal text. A context
 * carries four chaining words, the message length in bits and the bytes that do not yet fill a
 * 64-byte block. MD5Init must come first; MD5Update may then take the message in pieces of
 * whatever size, and MD5Final pads by calling MD5Update itself before it writes the digest and
 * zeroes the context. Another message therefore needs a new MD5Init. md5UpperHex runs the whole
 * sequence over one string.
 */
#include "common/base/checksum.h"

#include <cstring>

namespace qorhtml {

namespace {

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Per-round shift amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay in 1..31, since n = 0 would shift right by 32, which is undefined for a 32-bit
// value; the kShift entries run from 4 to 23.
uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    // Words are assembled low byte first whatever the host's byte order or the block's alignment:
    // bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        // Computed before the four variables rotate, because it needs the old a and b; the
        // additions wrap modulo 2^32, as MD5 requires.
        const uint32_t next = b + rotl(a + f + kSine[i] + m[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5Init(MD5Context* ctx)
{
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = 0;
    ctx->bits[1] = 0;
}

void MD5Update(MD5Context* ctx, const void* data, std::size_t length)
{
    if (length == 0 || !data)
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    // Taken from the old count, before the new length is added: 520 bits are 65 bytes, so 1 byte
    // is waiting in the buffer.
    std::size_t used = (ctx->bits[0] >> 3) & 0x3F;
    // the bit count is kept modulo 2^64, as the padding records it
    const uint64_t bits = (uint64_t(ctx->bits[1]) << 32 | ctx->bits[0]) + uint64_t(length) * 8;
    ctx->bits[0] = uint32_t(bits);
    ctx->bits[1] = uint32_t(bits >> 32);

    if (used) {
        const std::size_t room = 64 - used;
        // Returning here keeps the waiting bytes; the copy at the end would overwrite them from
        // the start of the buffer.
        if (length < room) {
            std::memcpy(ctx->in + used, p, length);
            return;
        }
        std::memcpy(ctx->in + used, p, room);
        transform(ctx->buf, ctx->in);
        p += room;
        length -= room;
    }
    for (; length >= 64; p += 64, length -= 64)
        transform(ctx->buf, p);
    // No bytes are waiting at this point, so the remaining 0 to 63 start at the front of the
    // buffer.
    std::memcpy(ctx->in, p, length);
}

void MD5Final(unsigned char digest[16], MD5Context* ctx)
{
    // Saved before padding, because MD5Update counts the padding bytes as well.
    const uint32_t low = ctx->bits[0];
    const uint32_t high = ctx->bits[1];
    unsigned char count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = static_cast<unsigned char>(low >> (8 * i));
        count[4 + i] = static_cast<unsigned char>(high >> (8 * i));
    }
    // pad with 0x80 and zeros to 56 bytes modulo 64, then the bit count
    const std::size_t used = (low >> 3) & 0x3F;
    // Leaves exactly 8 bytes of a block for the count: 3 used bytes take 53 of padding (56 + 8 =
    // 64), while 60 take 60 and spill into a second block (120 + 8 = 128). The longest case, 56
    // used, needs all 64 bytes of the array.
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    unsigned char padding[64] = {0x80};
    MD5Update(ctx, padding, padLength);
    MD5Update(ctx, count, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(ctx->buf[i] >> (8 * j));
    std::memset(ctx, 0, sizeof(*ctx));
}

std::string md5UpperHex(const std::string& text)
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, text.data(), text.size());
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[std::size_t(2 * i)] = kDigits[digest[i] >> 4];
        out[std::size_t(2 * i + 1)] = kDigits[digest[i] & 0xF];
    }
    return out;
}

} // namespace qorhtml
