#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"
#include "prt/band_clips.h"
#include "prt/band_rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorhtml {
class MonoBitmap;
class RoundedBox;
} // namespace qorhtml

namespace qorprt {

class PrtPaintMask;
class TextRenderer;

// The drawing operations of the print back end on the current band, a 1-bit bitmap in band
// coordinates: lines and text in one ink for the whole call, grey fills through an 8 x 8 ordered
// dither, pictures through Floyd-Steinberg error diffusion, rounded-border outlines, and the clip
// and paint-mask stacks. Without a band every drawing call does nothing. One thread.
class BandCanvas : public BandClips {
public:
    BandCanvas() = default;
    // Drops the paint masks without restoring anything: the band may be gone by now.
    ~BandCanvas();
    BandCanvas(const BandCanvas&) = delete;
    BandCanvas& operator=(const BandCanvas&) = delete;

    // Draws into `band` from now on (null: nowhere). Every call starts a new band, also with the
    // same bitmap: paint masks saved from an earlier band never restore into a later one.
    void set_band(qorhtml::MonoBitmap* band);
    // Ends drawing on the band: pops every paint mask (each restores its dots while the band
    // still lives) and every clip, then detaches the band.
    void drop_band();

    // Dots in a row of the running printer (the size limit of scaled pictures); 0 outside a job.
    void set_printer_width(int width) { printer_width_ = width; }
    int printer_width() const { return printer_width_; }

    // Current drawing colour 0xRRGGBBAA; opaque black at first.
    void set_color(uint32_t color) { color_ = color; }
    uint32_t color() const { return color_; }

    // A one-dot line in the ink of the current colour, cut to the top clip; the clip's right
    // and bottom edge lines, one dot outside it, are where a crossing line ends.
    void draw_line(int x1, int y1, int x2, int y2);
    // A rectangle half-toned in the current colour / in `color` (alpha not looked at): every dot
    // inside the clip is written, black where the dither threshold allows, white elsewhere.
    void fill_rect(int x, int y, int w, int h);
    void fill_rect(int x, int y, int w, int h, uint32_t color);
    // A picture with its top-left dot at (x, y), half-toned by Floyd-Steinberg diffusion over
    // its visible part; pixels of alpha 128 or less leave the band as it was.
    void draw_rgba(int x, int y, const qorhtml::matrix<qorhtml::RGBA>& image);
    // draw_rgba of the picture scaled to w x h by nearest neighbour at (x, y), the same dots,
    // scaling only the part that the clip (else the band) can show: a scaled size far beyond
    // the band costs no more than the band.
    void draw_rgba_scaled(int64_t x, int64_t y, int64_t w, int64_t h,
                          const qorhtml::matrix<qorhtml::RGBA>& image);
    // Text with its baseline starting at (x, y) in the ink of the current colour, cut to the clip.
    void draw_text(TextRenderer& renderer, const std::string& text, int x, int y);

    // Draws the rounded box's border parts whose colour has a non-zero alpha (left, right, top,
    // bottom, leaving the colour at the last one used); with `mask`, later drawing keeps to the
    // inner shape until the matching pop, which undoes what was drawn between the shape and its
    // bounding box. Without `mask` the pop removes an empty level. Only the part of the box that
    // the clip (else the band) shows is computed.
    void push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                         uint32_t left, bool mask);
    // Removes the newest level; nothing on an empty stack.
    void pop_paint_mask();
    std::size_t paint_mask_depth() const { return paint_masks_.size(); }
    // Level i (0 the oldest); null for a level pushed without a mask.
    const PrtPaintMask* paint_mask(std::size_t i) const { return paint_masks_[i].get(); }

private:
    int printer_width_ = 0;
    uint32_t color_ = 0x000000FFu;
    std::vector<std::shared_ptr<PrtPaintMask>> paint_masks_;
};

// Hands one outline segment of a rounded box to the canvas's draw_line (a segment function of
// qorhtml::RoundedBox::for_each_rect with the canvas as its context).
void draw_border_segment(void* canvas, int x1, int y1, int x2, int y2);

} // namespace qorprt
