/*
 * Converts bytes to base64 text and back, both directions resting on one alphabet string from
 * which the decode table is built at compile time. The data URL functions cut off everything up to
 * the first comma, size the output vector from the payload length, let the buffer decoder fill it
 * and then trim it to the bytes written. The buffer functions report too little room as -1, the
 * vector ones report failure as false with an empty vector.
 */
#include "common/base/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qorhtml {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeDecodeTable()
{
    std::array<signed char, 256> table{};
    // Zero is the value of 'A', so bytes outside the alphabet need a negative mark.
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

// Alphabet value of each byte, -1 outside the alphabet.
constexpr std::array<signed char, 256> kDecodeTable = makeDecodeTable();

bool overlaps(const void* a, std::size_t aLength, const void* b, std::size_t bLength)
{
    // Compared as integers, because ordering pointers into different objects is unspecified; the
    // ranges are half-open, so ones that merely touch do not overlap.
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + bLength && pb < pa + aLength;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool decodeBase64Payload(std::vector<unsigned char>& out, const char* payload, std::size_t length)
{
    // One character carries 6 bits, so a byte needs at least two; the upper bound keeps the casts
    // to int below valid.
    if (length < 2 || length > static_cast<std::size_t>(INT32_MAX))
        return false;
    // An upper bound, since skipped characters only lower the result: 7 characters give 3 + 2 = 5
    // bytes.
    out.resize(length / 4 * 3 + length % 4 * 3 / 4); // length * 3 / 4 without overflowing a 32-bit size_t
    const int decoded =
        base64Decode(payload, static_cast<int>(length), out.data(), static_cast<int>(out.size()));
    // Zero comes back when fewer than two characters belong to the alphabet.
    if (decoded < 1) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(decoded));
    return true;
}

} // namespace

int base64Encode(const void* data, int length, char* out, int size)
{
    const std::size_t n = length < 0 ? 0 : static_cast<std::size_t>(length);
    // Each started group of three bytes takes four characters: 4 bytes give 8, so `size` must be
    // at least 9.
    const std::size_t textLength = 4 * ((n + 2) / 3);
    // room for the text and its terminating zero byte
    if (!out || size < 0 || textLength >= static_cast<std::size_t>(size) || (n > 0 && !data))
        return -1;
    const auto* in = static_cast<const unsigned char*>(data);
    if (n > 0 && overlaps(in, n, out, static_cast<std::size_t>(size))) {
        // move the input to the buffer's end so that writing from the front never overtakes reading
        char* moved = out + (textLength - n);
        std::memmove(moved, in, n);
        in = reinterpret_cast<const unsigned char*>(moved);
    }
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // The group is loaded before its four characters are stored, because with moved input the
        // last group's text lands on the very bytes it came from.
        const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = kAlphabet[(group >> 6) & 63];
        out[o++] = kAlphabet[group & 63];
    }
    // One byte left fills two characters, the second padded with four zero bits: 0x4D becomes
    // "TQ==".
    if (n - i == 1) {
        const uint32_t group = uint32_t(in[i]) << 16;
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (n - i == 2) {
        const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8;
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = kAlphabet[(group >> 6) & 63];
        out[o++] = '=';
    }
    out[o] = '\0';
    return static_cast<int>(textLength);
}

int base64Decode(const char* text, int length, void* out, int size)
{
    if (!text)
        return 0;
    const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // With a null buffer or a negative size there is no room, so the first byte to write gives -1,
    // while text that yields no bytes still returns 0.
    const std::size_t room = size < 0 || !out ? 0 : static_cast<std::size_t>(size);
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t written = 0;
    uint32_t bits = 0;
    int pending = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int v = kDecodeTable[static_cast<unsigned char>(text[i])];
        if (v < 0)
            continue; // padding, line breaks and everything else outside the alphabet
        bits = (bits << 6) | unsigned(v);
        if (++pending == 4) {
            if (room - written < 3)
                return -1;
            dst[written++] = static_cast<unsigned char>(bits >> 16);
            dst[written++] = static_cast<unsigned char>(bits >> 8);
            dst[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 19 and 16, or 1232, and
    // 1232 >> 4 is 0x4D. Missing padding is accepted, and a single leftover character is dropped
    // because 6 bits make no byte.
    if (pending == 2) {
        if (room - written < 1)
            return -1;
        dst[written++] = static_cast<unsigned char>(bits >> 4);
    } else if (pending == 3) {
        // Three characters hold 18 bits: two bytes and 2 filler bits.
        if (room - written < 2)
            return -1;
        dst[written++] = static_cast<unsigned char>(bits >> 10);
        dst[written++] = static_cast<unsigned char>(bits >> 2);
    }
    return static_cast<int>(written);
}

bool decodeDataURL(std::vector<unsigned char>& out, const char* text)
{
    out.clear();
    if (!text)
        return false;
    const char* payload = text;
    // The match is case-sensitive; text without this exact prefix is decoded from its first
    // character.
    if (startsWith(text, "data:")) {
        const char* comma = std::strchr(text + 5, ',');
        if (!comma)
            return false;
        payload = comma + 1;
    }
    // the payload is base64 whatever the media type says: dialogs rely on that
    return decodeBase64Payload(out, payload, std::strlen(payload));
}

bool decodeDataURL(std::vector<unsigned char>& out, const std::string& text)
{
    return decodeDataURL(out, text.c_str());
}

} // namespace qorhtml
