// Font family matching on names as font files and style sheets give them: the first line is the
// request, the byte after it its style word, every further line the family of a face whose style
// is its first byte. Matching, similarity and sorting must take time linear in the names.
#include "prt/font_match.h"
#include "prt/font_scan.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t end = text.find('\n');
    const std::string request = text.substr(0, end);
    unsigned style = 0;
    std::vector<qorprt::FontFace> faces;
    if (end != std::string::npos && end + 1 < text.size()) {
        style =
            static_cast<unsigned char>(text[end + 1]) << 4 | static_cast<unsigned char>(text[end + 1]) >> 4;
        std::size_t at = end + 2;
        while (at < text.size()) {
            end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const unsigned faceStyle = line.empty() ? 0 : static_cast<unsigned char>(line[0]) << 4;
            faces.push_back({line, faceStyle, "f" + std::to_string(faces.size()), 0});
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    qorprt::sort_font_faces(faces);
    const auto pick = qorprt::match_font(faces, qorprt::font_aliases(), request, style);
    if (faces.empty() != !pick.has_value() || (pick && *pick >= faces.size()))
        __builtin_trap();
    // a few pairs: each costs the length of the request
    for (std::size_t i = 0; i < faces.size() && i < 4; ++i) {
        const qorprt::FontFace& face = faces[i];
        const int s = qorprt::font_name_similarity(request, face.family);
        if (s < 0 || s != qorprt::font_name_similarity(face.family, request))
            __builtin_trap();
    }
    return 0;
}
