/*
 * Turns text into C escape notation and back, one byte at a time, so the bytes of multi-byte UTF-8
 * characters pass through unchanged. The decoder reads back whatever the encoder writes, and also
 * takes hexadecimal numbers and shorter octal ones.
 */
#include "common/base/encoding.h"

namespace qorhtml {

namespace {

} // namespace

std::string cEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 128 up are negative and would otherwise pass the test
        // for control bytes below 32.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case 7:
            out += "\\a";
            break;
        case 8:
            out += "\\b";
            break;
        case 9:
            out += "\\t";
            break;
        case 10:
            out += "\\n";
            break;
        case 11:
            out += "\\v";
            break;
        case 12:
            out += "\\f";
            break;
        case 13:
            out += "\\r";
            break;
        case '"':
        case '\'':
        case '\\':
            out += '\\';
            out += ch;
            break;
        default:
            if (c < 32) {
                // Always three octal digits, the most the decoder takes, so a digit that follows
                // stays separate: byte 27 before "5" becomes "\0335".
                out += '\\';
                out += '0';
                out += static_cast<char>('0' + c / 8);
                out += static_cast<char>('0' + c % 8);
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string cUnescape(const std::string& text)
{
    std::string out;
    // Each escape consumes at least two bytes and yields at most one, so the result never outgrows
    // the input.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i++];
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (i == text.size())
            break; // a backslash at the very end is dropped
        const char e = text[i++];
        switch (e) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            unsigned value = 0;
            // The run of hexadecimal digits has no length limit and only the low 8 bits survive:
            // "\x141" gives 0x41. Without any digit the result is a zero byte.
            for (int d; i < text.size() && (d = hexDigitValue(text[i])) >= 0; ++i)
                value = ((value << 4) | unsigned(d)) & 0xFF;
            out += static_cast<char>(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = unsigned(e - '0');
                // At most two more digits are taken, so "\1234" gives byte 83 and then "4".
                for (int n = 1; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n, ++i)
                    value = value * 8 + unsigned(text[i] - '0');
                // Three digits reach 511, so the value is cut to its low byte: "\777" gives 255.
                out += static_cast<char>(value & 0xFF);
            } else {
                out += e; // quotes, the backslash and anything else stand for themselves
            }
        }
    }
    return out;
}

} // namespace qorhtml
