#pragma once

#include "common/geometry/rounded_box.h"
#include "prt/band_rect.h"

#include <cstddef>
#include <vector>

namespace qorprt {

class BandClips;

// One level of the paint-mask stack: while it lives, drawing on the canvas keeps to the inner
// shape of a rounded box. It clips to the shape's bounding box (cut to the current clip and the
// band) and saves the band dots between the shape's row runs and that box; its destruction writes
// them back (only into the band they came from) and pops the clips it pushed.
class PrtPaintMask {
public:
    // `shape`: the whole inner shape in brief; none clips everything away, one rectangle clips to
    // it. `spans`: its row runs, at least those of the rows the current clip lets through.
    PrtPaintMask(BandClips& owner, const qorhtml::RoundedBox::InnerShape& shape,
                 const std::vector<qorhtml::RoundedBox::Rect>& spans);
    ~PrtPaintMask();
    PrtPaintMask(const PrtPaintMask&) = delete;
    PrtPaintMask& operator=(const PrtPaintMask&) = delete;

    // The clipped bounding box of a shape of two or more spans, else {0, 0, 0, 0}.
    const Rect& box() const { return box_; }
    // The band rectangles whose dots are saved, in order.
    const std::vector<Rect>& outside() const { return outside_; }
    std::size_t saved_bytes() const { return saved_.size(); }

private:
    // Lists the parts of the box beside each span and copies their band dots.
    void save_outside(const std::vector<qorhtml::RoundedBox::Rect>& spans);

    Rect box_;
    std::vector<unsigned char> saved_; // each rectangle's rows, (w + 7) / 8 bytes a row, bit 7 first
    std::vector<Rect> outside_;
    BandClips& owner_;
    unsigned band_serial_;
    std::size_t clip_depth_; // clips on the owner's stack before this level's push
};

} // namespace qorprt
