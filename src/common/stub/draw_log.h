#pragma once

#include "common/geometry/rounded_box.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorhtml {

// One drawing call the device-less back end received, with what a picture of it needs.
struct DrawCall {
    enum Kind {
        kPass,     // a = z level: the walk starts a pass
        kSetColor, // color
        kSetFont,  // text = family, a = size, b = flags, color = colour of the drawing state
        kPushClip, // a b c d = x y w h
        kPopClip,
        kLine,          // a b c d = x1 y1 x2 y2, color = current colour
        kText,          // text at (a, b); c = advance per code point, d = font size, color = font colour
        kFillRect,      // a b c d = x y w h, color; b2 = whether the colour was given with the call
        kPushPaintMask, // box, colors, inside
        kPopPaintMask,
        kImage, // a b c d = x y w h
        kBGImageGeometry,
        kBGImage,
        kBorderImage,
        kInput,      // a = kind
        kScrollArea, // a b c d = the Block's screen rectangle
        kVideo,
    };

    Kind kind = kPass;
    int a = 0, b = 0, c = 0, d = 0;
    uint32_t color = 0;
    bool given_color = false;
    std::string text;
    std::shared_ptr<RoundedBox> box;
    uint32_t colors[4] = {0, 0, 0, 0};
    bool inside = false;
};

// The calls in order, with one line of text per call.
struct DrawLog {
    std::vector<DrawCall> calls;

    // "push_paint_mask 10 10 100 40 widths 1 1 1 1 radii 0 0 0 0 0 0 0 0 colors #... inside" and so on.
    std::string text() const;
};

} // namespace qorhtml
