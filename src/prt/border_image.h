#pragma once

#include "common/css/css_value.h"
#include "common/css/image_values.h"
#include "common/engine/html_backend.h"
#include "prt/picture.h"

#include <array>
#include <optional>
#include <string>

namespace qorprt {

class BandCanvas;

// A CSS border image on paper: nine pieces cut from a picture, drawn around a box. The edges are
// stretched, or filled with a whole number of stretched tiles for "repeat", "round" and "space";
// the corners go into their cells; the centre piece is never drawn.
class HtmlBorderImage : public qorhtml::HtmlBackend::BorderImage {
public:
    // Piece order: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    enum Piece { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };

    HtmlBorderImage(BandCanvas& owner, qorhtml::HtmlBackend::Block* block) : owner(&owner), block(block) {}

    // Draws around the box (x, y, w, h), widened by the outsets; the sides are as wide as the
    // border-image widths, which default to the block's border widths.
    void draw(int x, int y, int w, int h) override;

    int repeat_h = 0;             // top and bottom edges: 0 stretch, 1 repeat, 2 round, 3 space
    int repeat_v = 0;             // left and right edges
    qorhtml::CSSValue widths[4];  // top, right, bottom, left; unset unless given
    qorhtml::CSSValue outsets[4]; // the same order
    BandCanvas* owner;
    qorhtml::HtmlBackend::Block* block; // the block it was made for; its border widths are read
    std::array<PicturePtr, 9> pieces;   // a piece that was not cut stays empty
};

// The picture reference of a border-image-source value ("url(" with optional quotes).
std::optional<std::string> border_image_url(const char* source);

using qorhtml::parse_border_repeat;
using qorhtml::parse_border_sides;

// The nine pieces of a picture for slices top, right, bottom, left (pixels, or percentages of
// the picture's height for top and bottom and of its width for the sides, each cut to the
// picture): the corners always; the top and bottom edges while the side slices leave a middle
// column, the left and right edges while the top and bottom slices leave a middle row, the
// centre when both hold.
std::array<PicturePtr, 9> cut_border_pieces(const Picture& picture, const qorhtml::CSSValue slices[4]);

} // namespace qorprt
