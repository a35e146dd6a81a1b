// Border-image texts on arbitrary bytes, split at '|' into source, slice, width, outset and
// repeat: the reference, the nine pieces cut from a 30 x 20 picture (inside it, never overlapping
// the picture's edges), the cells around a box, and the edge tiles that meet a 240-pixel view,
// which must stay few whatever the values.
#include "common/css/image_values.h"
#include "common/geometry/image_tiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 4) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            break;
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    parts.resize(5);

    qorhtml::url_reference(parts[0].c_str());
    qorhtml::CSSValue slices[4], widths[4], outsets[4], borders[4];
    qorhtml::parse_border_sides(parts[1].c_str(), 1, slices);
    qorhtml::parse_border_sides(parts[2].c_str(), 3, widths);
    qorhtml::parse_border_sides(parts[3].c_str(), 3, outsets);
    int horizontal = 0, vertical = 0;
    qorhtml::parse_border_repeat(parts[4].c_str(), horizontal, vertical);
    if (horizontal < 0 || horizontal > 3 || vertical < 0 || vertical > 3)
        abort();

    for (const qorhtml::PieceRect& r : qorhtml::border_image_pieces(slices, 30, 20))
        if (r.cut && (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || r.x + r.w > 30 || r.y + r.h > 20))
            abort();

    borders[0].parse("3", 1);
    borders[1] = borders[2] = borders[3] = borders[0];
    const qorhtml::BorderImageFrame f =
        qorhtml::border_image_frame(widths, outsets, borders, 10, 10, 200, 100);
    const int64_t pieces[3] = {1, 7, 30};
    for (int64_t along : pieces) {
        const qorhtml::EdgeTiles tiles = qorhtml::edge_tiles(f.column_w[1], f.row_h[0], along, 7);
        int64_t first, last;
        qorhtml::visible_tiles(f.column_x[1], tiles, 0, 240, first, last);
        if (last - first > 240 + 4)
            abort();
    }
    return 0;
}
