/*
 * Converts between UTF-8, UTF-16 and CESU-8, in which a character above U+FFFF is a surrogate pair
 * of two three-byte sequences. The functions reading UTF-8 or CESU-8 loop over nextUtf8, which
 * consumes at least one byte even from malformed input, so the loops end. Malformed sequences are
 * dropped by cesu8ToUtf8 and utf8ToWide but replaced by utf8ToCesu8. Byte output goes through
 * encodeUtf8, which checks neither surrogates nor the Unicode limit; callers that care must do so
 * first.
 */
#include "common/base/encoding.h"

#include <cstdint>
#include <vector>

namespace qorhtml {

namespace {

// One UTF-8 sequence as the lenient reader sees it: sequences of up to six bytes,
// overlong forms rejected, surrogates accepted.
struct Utf8Sequence {
    uint32_t value = 0;
    std::size_t length = 1; // bytes consumed, at least one
    bool ok = false;
};

// pos must be below text.size(). The result keeps ok false on the early returns for malformed
// input, with length telling how far to skip.
Utf8Sequence readUtf8(const std::string& text, std::size_t pos)
{
    static const uint32_t kPayloadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    // Bits that an n-byte sequence can hold but a shorter one cannot; if none is set, the form is
    // overlong. C0 80 decodes to 0 and fails against 0x780, while C2 80 decodes to 0x80 and
    // passes.
    static const uint32_t kOverlongBits[7] = {0, 0, 0x780, 0xF800, 0x1F0000, 0x3E00000, 0x7C000000};
    Utf8Sequence seq;
    const auto lead = static_cast<unsigned char>(text[pos]);
    int n = 0;
    // Counts the leading one bits, 3 for 0xE2; the cap at 6 keeps n inside the seven-entry tables.
    while (n < 6 && (lead & (0x80u >> n)))
        ++n;
    if (n == 0) {
        seq.value = lead;
        seq.ok = true;
        return seq;
    }
    if (n == 1)
        return seq; // stray continuation byte
    uint32_t value = lead & kPayloadMask[n];
    std::size_t i = pos + 1;
    for (int k = 1; k < n; ++k, ++i) {
        if (i >= text.size()) {
            // the input ends inside the sequence: all of it is one malformed sequence
            seq.length = k == 1 ? 1 : text.size() - pos;
            return seq;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            // reading resumes at the offending byte
            seq.length = i - pos;
            return seq;
        }
        value = (value << 6) | (c & 0x3F);
    }
    seq.length = i - pos;
    seq.value = value;
    seq.ok = (value & kOverlongBits[n]) != 0 && value != 0xFFFFFFFFu;
    return seq;
}

// The sequence at `pos`, advancing `pos` past it.
Utf8Sequence nextUtf8(const std::string& text, std::size_t& pos)
{
    const Utf8Sequence seq = readUtf8(text, pos);
    pos += seq.length;
    return seq;
}

bool isHighSurrogate(uint32_t v)
{
    return v >= 0xD800 && v <= 0xDBFF;
}
bool isLowSurrogate(uint32_t v)
{
    return v >= 0xDC00 && v <= 0xDFFF;
}

} // namespace

// Writes 1 to 6 bytes without a terminator, so out needs room for six.
std::size_t encodeUtf8(uint32_t value, char* out)
{
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    const int n = value < 0x800 ? 2 : value < 0x10000 ? 3 : value < 0x200000 ? 4 : value < 0x4000000 ? 5 : 6;
    static const unsigned char kLeadBits[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Filled from the last byte backwards, as the low six bits come off first: 0x20AC yields AC,
    // then 82, and the remaining 2 goes into the lead byte E2.
    for (int k = n - 1; k > 0; --k) {
        out[k] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    // a value above 2^31 keeps only the bit a six-byte lead has room for
    out[0] = static_cast<char>(kLeadBits[n] | (n == 6 ? value & 0x01 : value));
    return static_cast<std::size_t>(n);
}

void appendUtf8(std::string& out, uint32_t value)
{
    char bytes[6];
    out.append(bytes, encodeUtf8(value, bytes));
}

void cesu8ToUtf8(std::string& out, const std::string& text)
{
    // Emptied before text is read, so out and text must be different strings.
    out.clear();
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Sequence seq = nextUtf8(text, pos);
        if (!seq.ok)
            continue;
        if (isHighSurrogate(seq.value)) {
            if (pos >= text.size())
                continue;
            // the high surrogate is lost together with whatever follows it, when that is no low surrogate
            const Utf8Sequence low = nextUtf8(text, pos);
            // D83D followed by DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600. A low surrogate
            // with no high one before it never gets here and is copied as it stands.
            if (low.ok && low.length >= 2 && isLowSurrogate(low.value))
                appendUtf8(out, 0x10000 + (seq.value - 0xD800) * 1024 + (low.value - 0xDC00));
            continue;
        }
        appendUtf8(out, seq.value);
    }
}

std::string cesu8ToUtf8(const std::string& text)
{
    std::string out;
    cesu8ToUtf8(out, text);
    return out;
}

void utf8ToCesu8(std::string& out, const std::string& text)
{
    // CESU-8 of U+FFFFF stands in for each malformed sequence
    static const char kReplacement[] = "\xED\xAE\xBF\xED\xBF\xBF";
    out.clear();
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Sequence seq = nextUtf8(text, pos);
        if (!seq.ok) {
            out.append(kReplacement, 6);
        } else if (seq.value == 0) {
            // Zero bytes are left out, so the result contains none.
            continue;
        } else if (seq.value <= 0xFFFF) {
            appendUtf8(out, seq.value);
        } else {
            const uint32_t w = seq.value - 0x10000;
            // The mask keeps this half within D800..DBFF even for values above U+10FFFF, which the
            // reader accepts.
            appendUtf8(out, 0xD800 + ((w >> 10) & 0x3FF));
            appendUtf8(out, 0xDC00 + (w & 0x3FF));
        }
    }
}

std::string utf8ToCesu8(const std::string& text)
{
    std::string out;
    utf8ToCesu8(out, text);
    return out;
}

std::string utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = text[i];
        // Only a complete pair is joined; an unpaired surrogate, including a high one at the end,
        // is encoded alone in three bytes.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + (unit - 0xD800) * 1024 + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text)
{
    return text ? utf16ToUtf8(std::u16string(text)) : std::string();
}

std::u16string utf8ToWide(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Sequence seq = nextUtf8(text, pos);
        if (!seq.ok || seq.value > 0x10FFFF)
            continue; // no 16-bit form exists above U+10FFFF
        if (seq.value <= 0xFFFF) {
            out += static_cast<char16_t>(seq.value);
        } else {
            // The limit checked above keeps w below 0x100000, so w >> 10 fits in ten bits without
            // a mask.
            const uint32_t w = seq.value - 0x10000;
            out += static_cast<char16_t>(0xD800 + (w >> 10));
            out += static_cast<char16_t>(0xDC00 + (w & 0x3FF));
        }
    }
    return out;
}

} // namespace qorhtml
