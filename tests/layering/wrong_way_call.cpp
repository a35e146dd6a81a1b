// A base-layer object that calls up into the style layer: the layering program of its library must
// fail to link (tests/layering/CMakeLists.txt).
#include "common/css/css_color.h"

#include <cstdint>

std::uint32_t wrong_way_half_grey()
{
    return qorhtml::blend_color(0x000000ffU, 0xffffffffU, 50);
}
