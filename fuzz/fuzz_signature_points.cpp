// A stored signature read back (load_points) from arbitrary text, then drawn on after: strokes
// continue from the loaded points, and the list, the screen segments and the file bitmap are made.
// Input: a settings byte (line width, zoom, box size), then the point list text.
#include "common/image/mono_bitmap.h"
#include "gui/signature/signature_input_state.h"

#include <FL/Enumerations.H>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkPoints(const qorgui::SignatureInputState& sig)
{
    // a point is a marker {-1, -1} or lies at non-negative coordinates
    for (const qorgui::SigPoint& p : sig.points)
        if ((p.x < 0 || p.y < 0) && !(p.x == -1 && p.y == -1))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t settings = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    qorgui::SignatureInputState sig;
    sig.load_allowed = true;
    sig.line_width = settings & 3;
    const size_t before = sig.points.size();
    if (!sig.load_points(text) && sig.points.size() != before)
        std::abort();
    checkPoints(sig);

    const double zooms[] = {1.0, 2.0, 0.5, 1.5};
    const qorgui::CaptureGeometry geometry{3, 4, zooms[(settings >> 2) & 3]};
    sig.handle(FL_DRAG, 10, 10, geometry);
    sig.handle(FL_DRAG, 20, 10, geometry);
    sig.handle(FL_RELEASE, 30, 10, geometry);
    checkPoints(sig);

    // every element of the list, markers included, is one {"x":..,"y":..} object
    const std::string list = sig.points_json();
    if (list.size() < 2 + sig.points.size() * 13)
        std::abort();
    sig.screen_lines(geometry);
    const int side = 8 + ((settings >> 4) & 15) * 8;
    const qorhtml::MonoBitmap bitmap = sig.render(side, side / 2 + 1);
    if (bitmap.width != side)
        std::abort();
    return 0;
}
