#pragma once

#include "common/css/css_value.h"
#include "gui/htmlwidget.h"

#include <boost/shared_ptr.hpp>

#include <array>

class Fl_RGB_Image;

namespace qorgui {

// A CSS border image on screen: nine pieces cut once from a picture, drawn around a box. The
// corners are scaled into their cells, the edges stretched, or filled with a whole number of
// stretched tiles for "repeat", "round" and "space"; the centre piece is never drawn. Only what
// falls inside the clip is scaled.
class HtmlWidget::HtmlBorderImage : public BorderImage {
public:
    // Piece order: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    enum Piece { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };

    explicit HtmlBorderImage(Block* box) : box(box) {}

    // Paints around (x, y, w, h), widened by the outsets; sets no clip.
    void draw(int x, int y, int w, int h) override;

    int repeat_h = 0;             // top and bottom edges: 0 stretch, 1 repeat, 2 round, 3 space
    int repeat_v = 0;             // left and right edges
    qorhtml::CSSValue widths[4];  // top, right, bottom, left; unset unless given
    qorhtml::CSSValue outsets[4]; // the same order
    Block* box;                   // whose border widths serve; not owned
    std::array<boost::shared_ptr<Fl_RGB_Image>, 9> pieces; // each owns its pixels; null where not cut
};

} // namespace qorgui
