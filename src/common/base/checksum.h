#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qorhtml {

// CRC-32 of ISO-HDLC (zlib, PNG) continued from `start` (0 for the first piece);
// a length of 0 or less returns `start`.
unsigned crc32(const void* data, int length, unsigned start);

// MD5 state of the RFC 1321 reference interface.
struct MD5Context {
    uint32_t buf[4];      // chaining words
    uint32_t bits[2];     // message length in bits, low word first
    unsigned char in[64]; // partial block
};

// Starts a digest.
void MD5Init(MD5Context* ctx);
// Adds `length` bytes.
void MD5Update(MD5Context* ctx, const void* data, std::size_t length);
// Pads, writes the 16-byte digest and clears the context.
void MD5Final(unsigned char digest[16], MD5Context* ctx);
// The MD5 digest of the text as 32 upper-case hexadecimal digits, high nibble first (cache keys).
std::string md5UpperHex(const std::string& text);

} // namespace qorhtml
