// The UTF-8 readers, percent decoding, base64 and data URLs, and backslash
// escapes on arbitrary bytes, with the round trips that must hold.
#include "common/base/encoding.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    qorhtml::cesu8ToUtf8(text);
    qorhtml::utf8ToCesu8(text);
    qorhtml::utf8ToUcs4(text);
    qorhtml::ucs4ToUtf8(qorhtml::utf8ToUcs4(text));
    qorhtml::percentDecode(text);
    qorhtml::cUnescape(text);

    // 16-bit text survives the trip through UTF-8, lone surrogates included
    const std::u16string wide = qorhtml::utf8ToWide(text);
    if (qorhtml::utf8ToWide(qorhtml::utf16ToUtf8(wide)) != wide)
        __builtin_trap();
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(&units[0], data, units.size() * 2);
    qorhtml::utf16ToUtf8(units);

    if (qorhtml::cUnescape(qorhtml::cEscape(text)) != text)
        __builtin_trap();

    // decoding into a buffer sized by the first byte, too small or not
    const int room = size ? data[0] : 0;
    std::vector<unsigned char> out(static_cast<size_t>(room));
    const int decoded = qorhtml::base64Decode(text.data(), static_cast<int>(size), out.data(), room);
    if (decoded > room)
        __builtin_trap();
    std::vector<unsigned char> bytes;
    qorhtml::decodeDataURL(bytes, text.c_str());

    // base64 round trip, encoded in place
    std::vector<char> buffer((size + 2) / 3 * 4 + 1);
    std::memcpy(buffer.data(), data, size);
    const int length = qorhtml::base64Encode(buffer.data(), static_cast<int>(size), buffer.data(),
                                             static_cast<int>(buffer.size()));
    std::vector<unsigned char> back(size);
    if (length < 0 ||
        qorhtml::base64Decode(buffer.data(), length, back.data(), static_cast<int>(size)) !=
            static_cast<int>(size) ||
        (size && std::memcmp(back.data(), data, size) != 0))
        __builtin_trap();
    return 0;
}
