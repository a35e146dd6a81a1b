#include "common/base/encoding.h"

#include <fribidi.h>

#include <cstdint>
#include <vector>

// The conversions that go through FriBidi live apart from the other UTF-8 code, so that a
// library needing only those (libqoripc.so.1) does not depend on FriBidi.

namespace qorhtml {

namespace {

// Bytes that FriBidi's UTF-8 reader takes for a lead byte; it reads them unchecked.
std::size_t fribidiSequenceLength(unsigned char lead)
{
    return lead <= 0x7F ? 1 : lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4;
}

} // namespace

std::u32string utf8ToUcs4(const std::string& text)
{
    if (text.empty())
        return std::u32string();
    // FriBidi trusts the lead byte and would read past the end of a truncated final
    // sequence: hand it only whole sequences, from a copy with zero bytes behind.
    std::size_t whole = 0;
    while (whole < text.size()) {
        const std::size_t n = fribidiSequenceLength(static_cast<unsigned char>(text[whole]));
        if (n > text.size() - whole)
            break;
        whole += n;
    }
    if (whole == 0 || whole > static_cast<std::size_t>(INT32_MAX))
        return std::u32string();
    std::string input(text, 0, whole);
    input.append(4, '\0');
    std::vector<FriBidiChar> points(whole);
    const FriBidiStrIndex count = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, input.data(), static_cast<FriBidiStrIndex>(whole), points.data());
    std::u32string out;
    if (count <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(count));
    for (FriBidiStrIndex i = 0; i < count; ++i)
        out += static_cast<char32_t>(points[static_cast<std::size_t>(i)]);
    return out;
}

std::string ucs4ToUtf8(const std::u32string& text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX / 4))
        return std::string();
    std::vector<FriBidiChar> points(text.begin(), text.end());
    std::vector<char> bytes(points.size() * 4 + 1);
    const FriBidiStrIndex length = fribidi_unicode_to_charset(
        FRIBIDI_CHAR_SET_UTF8, points.data(), static_cast<FriBidiStrIndex>(points.size()), bytes.data());
    if (length <= 0)
        return std::string();
    return std::string(bytes.data(), static_cast<std::size_t>(length));
}

} // namespace qorhtml
