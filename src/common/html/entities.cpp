#include "common/html/entities.h"

#include "common/base/encoding.h"
#include "common/html/entity_table.h"

#include <cstring>

namespace qorhtml {

namespace {

constexpr int32_t kReplacementCharacter = 0xFFFD;
constexpr int64_t kMaxCodePoint = 0x10FFFF;

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The white space that formatted scanning skips before a number.
bool isScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a number the way "%d" / "%x" scanning does (leading white space, a sign, for hexadecimal
// an optional "0x"), but never past `end` and without overflow: magnitudes beyond the code point
// range are held at one above it. -1 when no digit can be read.
int64_t scanNumber(const char* p, const char* end, bool hex)
{
    while (p < end && isScanSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const int base = hex ? 16 : 10;
    bool anyDigit = false;
    if (hex && p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        anyDigit = true; // "0x" alone still reads the 0
        p += 2;
    }
    int64_t value = 0;
    for (; p < end; ++p) {
        const int digit = hexDigitValue(*p);
        if (digit < 0 || digit >= base)
            break;
        anyDigit = true;
        value = value * base + digit;
        if (value > kMaxCodePoint)
            value = kMaxCodePoint + 1;
    }
    if (!anyDigit)
        return -1;
    // A negative number names no character; the caller replaces it like any other invalid one.
    return negative && value != 0 ? kMaxCodePoint + 1 : value;
}

// A number that is no Unicode scalar value (0, a surrogate, beyond U+10FFFF) becomes U+FFFD.
int32_t checkedCodePoint(int64_t value)
{
    if (value <= 0 || value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacementCharacter;
    return static_cast<int32_t>(value);
}

// Bytewise comparison of name + ";" with a table name + ";", the table's own order.
int compareWithSemicolon(const char* name, size_t length, const char* tableName)
{
    for (size_t i = 0;; ++i) {
        const unsigned char a = i < length ? static_cast<unsigned char>(name[i]) : ';';
        const unsigned char b = tableName[i] ? static_cast<unsigned char>(tableName[i]) : ';';
        if (a != b)
            return a < b ? -1 : 1;
        if (i >= length) // both ended on the ";"
            return 0;
    }
}

int32_t lookupName(const char* name, size_t length)
{
    if (length > static_cast<size_t>(kNamedEntityMaxLength))
        return -1;
    int low = 0;
    int high = kNamedEntityCount - 1; // the end marker is never looked at
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = compareWithSemicolon(name, length, kNamedEntities[middle].name);
        if (order == 0)
            return kNamedEntities[middle].codePoint;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

// Code point of the reference at `amp`, given the first ";" at or after it (which must exist).
int32_t decodeReference(const char* amp, const char* end, const char* semicolon)
{
    const char* p = amp + 1;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const int64_t value = scanNumber(p, end, hex);
        return value < 0 ? -1 : checkedCodePoint(value);
    }
    return lookupName(p, static_cast<size_t>(semicolon - p));
}

} // namespace

int32_t decode_entity(const char* text, const char* end)
{
    if (!text)
        return -1;
    if (!end) {
        // Nothing past the first ";" decides the result: the scan stops there, so decoding one
        // reference costs its own length, not that of the whole rest of the text.
        if (*text != '&')
            return -1;
        const char* stop = text;
        while (*stop && *stop != ';')
            ++stop;
        if (*stop != ';')
            return -1;
        end = stop + 1;
    }
    if (text >= end || *text != '&')
        return -1;
    const char* semicolon = static_cast<const char*>(std::memchr(text, ';', static_cast<size_t>(end - text)));
    if (!semicolon)
        return -1;
    return decodeReference(text, end, semicolon);
}

std::string decode_entities(const char* begin, const char* end)
{
    std::string out;
    if (!begin)
        return out;
    if (!end)
        end = begin + std::strlen(begin);
    if (begin >= end)
        return out;
    out.reserve(static_cast<size_t>(end - begin));

    // The first ";" at or after the current reference, found once and reused, so that text full
    // of "&" without ";" is not searched again for every "&".
    const char* semicolon = nullptr;
    bool semicolonLeft = true;

    const char* p = begin;
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
        if (!amp) {
            out.append(p, end);
            break;
        }
        out.append(p, amp);
        if (amp + 1 == end) // a final "&" is dropped
            break;
        if (amp[1] != '#' && !isLetterOrDigit(amp[1])) {
            out.push_back('&');
            p = amp + 1;
            continue;
        }
        const char* q = amp + 1;
        while (q < end && (*q == '#' || isLetterOrDigit(*q)))
            ++q;
        if (q == end) // the input ends inside the reference: it is dropped
            break;
        if (semicolonLeft && (!semicolon || semicolon < amp)) {
            semicolon = static_cast<const char*>(std::memchr(amp, ';', static_cast<size_t>(end - amp)));
            semicolonLeft = semicolon != nullptr;
        }
        const int32_t codePoint = semicolonLeft ? decodeReference(amp, end, semicolon) : -1;
        if (codePoint >= 0)
            appendUtf8(out, static_cast<uint32_t>(codePoint));
        p = q + 1; // the terminator goes in every case
    }
    return out;
}

} // namespace qorhtml
