#pragma once

#include "common/engine/html_backend.h"
#include "prt/picture.h"

namespace qorprt {

class BandCanvas;

// The picture of an img element on paper, drawn through the canvas's Floyd-Steinberg half-tone.
class HtmlImage : public qorhtml::HtmlBackend::Image {
public:
    HtmlImage(BandCanvas& owner, PicturePtr image) : owner(&owner), image(std::move(image)) {}

    // Position and drawn size; a negative w or h means the picture's own (zoom is not used).
    void set_size(int x, int y, int w, int h, float zoom) override;
    // Moves the picture, keeping its drawn size.
    void attach(int x, int y) override;
    // The picture's own size; 0 without a picture.
    int width() const override;
    int height() const override;
    // Draws at (x, y): at its own size, or scaled by nearest neighbour to (w, h) unless that is
    // empty or more than five square printer widths of dots (such a picture is dropped).
    void draw() override;

    BandCanvas* owner;
    PicturePtr image;
    int x = 0, y = 0;
    int w = -1, h = -1;
};

} // namespace qorprt
