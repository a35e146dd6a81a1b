/*
 * Percent-encodes and decodes text byte by byte, so a multi-byte UTF-8 character becomes one
 * escape per byte. Both encoders share percentEncode and differ only in the punctuation they keep.
 */
#include "common/base/encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qorhtml {

namespace {

bool isAlnum(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void percentEncode(std::string& out, const std::string& text, const char* keep)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.clear();
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // strchr also matches the terminator of keep, so without the test for 0 a zero byte would
        // be copied instead of becoming %00.
        if (isAlnum(c) || (c != 0 && std::strchr(keep, c))) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

} // namespace

std::string percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        // scanf "%x" sees only the two bytes after "%" (sign and blanks allowed), never more
        char digits[3] = {0, 0, 0};
        const std::size_t count = std::min<std::size_t>(2, text.size() - i - 1);
        std::memcpy(digits, text.data() + i + 1, count);
        unsigned value = 0;
        // Without a number nothing is added, yet the bytes are still consumed: "%zz" vanishes. The
        // mask reduces a signed "%-1" to 0xFF.
        if (std::sscanf(digits, "%x", &value) == 1)
            out += static_cast<char>(value & 0xFF);
        i += 1 + count;
    }
    return out;
}

std::string encodeURIComponent(const std::string& text)
{
    std::string out;
    percentEncode(out, text, "!'()*-.~_");
    return out;
}

std::string encodeURI(const std::string& text)
{
    std::string out;
    // "%" is kept, so "a%20b" stays unchanged here, while encodeURIComponent makes it "a%2520b".
    percentEncode(out, text, "!$%&'()*+,-./:;=?[\\]^`{|}~_");
    return out;
}

void encodeURI(std::string& out, const std::string& text)
{
    out = encodeURI(text);
}

} // namespace qorhtml
