// Font matching on arbitrary requests and font names: the first line is the requested family
// (as a page's CSS gives it), its first byte also picks the style word; the other lines are the
// toolkit's font names. No display is involved: the list is built from the names alone. Font
// names come from the system's font list, not from pages: they are kept to at most 64 names of
// 256 bytes, so that the cost stays linear in the request (request words x name words).
#include "gui/widgets/font_match.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string family = lines.front();
    const unsigned style = family.empty() ? 0u : (unsigned(uint8_t(family[0])) * 0x01010101u) & 0x80000ff1u;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < lines.size() && names.size() < 64; ++i)
        names.push_back(lines[i].substr(0, 256));

    qorgui::FontMatcher matcher(qorgui::make_font_list(names));
    const int font = matcher.find(family, style);
    // a font number of the list (0 for an empty one), and the same again from the cache
    if (font < 0 || (names.empty() ? font != 0 : size_t(font) >= names.size()))
        __builtin_trap();
    if (matcher.find(family, style) != font)
        __builtin_trap();
    for (const std::string& name : names)
        if (qorgui::font_name_similarity(family, name) < 0)
            __builtin_trap();
    return 0;
}
