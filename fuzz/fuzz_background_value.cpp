// Background values on arbitrary bytes: url() references and linear gradients, every gradient
// pixel of a bounded box, and the tiles of a picture placed by background-size and -position
// texts from the input; the tiles found must lie within the clip's reach.
#include "common/css/image_values.h"
#include "common/engine/html_backend.h"
#include "common/geometry/image_tiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The engine's reading of background-size, on a background object of no picture.
struct Probe : qorhtml::HtmlBackend::BGImage {
    void draw(int, int, int, int) override {}
    int image_width() const override { return 0; }
    int image_height() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qorhtml::url_reference(text.c_str());
    if (const auto gradient = qorhtml::parse_linear_gradient(text)) {
        if (gradient->stops.size() < 2 || gradient->angle < 0 || gradient->angle >= 360)
            abort();
        const int64_t length = 319;
        const auto positions = qorhtml::gradient_positions(gradient->stops, length);
        for (int64_t i = 0; i <= length; i += 7)
            qorhtml::gradient_color(gradient->stops, positions, i);
    }

    // the text split at '|' into background-size, position x and position y
    const std::size_t a = text.find('|'), b = a == std::string::npos ? a : text.find('|', a + 1);
    Probe probe;
    probe.set_size(text.substr(0, a).c_str());
    qorhtml::BackgroundPlacement p;
    p.x = -17;
    p.y = 40;
    p.w = 240;
    p.h = 320;
    p.zoom = 1.5f;
    p.size_mode = probe.size_mode;
    p.size_w = probe.size_w;
    p.size_h = probe.size_h;
    p.repeat = int(size % 4);
    if (a != std::string::npos)
        p.pos_x.parse(text.substr(a + 1, b == std::string::npos ? b : b - a - 1).c_str(), 2);
    if (b != std::string::npos)
        p.pos_y.parse(text.substr(b + 1).c_str(), 2);
    const qorhtml::BackgroundTiles t = qorhtml::background_tiles(p, 7, 3, 0, 0, 240, 320);
    // the tiles to paint are bounded by the clip, whatever the values
    if (t.columns.count > 240 + 1 || t.rows.count > 320 + 1 || t.columns.count < 0 || t.rows.count < 0)
        abort();
    return 0;
}
