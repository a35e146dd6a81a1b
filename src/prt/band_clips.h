#pragma once

#include "prt/band_rect.h"

#include <cstddef>
#include <vector>

namespace qorhtml {
class MonoBitmap;
} // namespace qorhtml

namespace qorprt {

// The band a canvas draws on and its clip stack: what a paint mask saves its dots from and
// clips with. BandCanvas draws through it.
class BandClips {
public:
    qorhtml::MonoBitmap* band() const { return band_; }
    // Counts the canvas's set_band calls: the band a paint mask saved its dots from.
    unsigned band_serial() const { return band_serial_; }

    // Clip stack: a push on an empty stack takes the rectangle ({0, 0, 0, 0} when w or h is 0 or
    // less), a later push its overlap with the top, so a clip can only shrink.
    void push_clip(int x, int y, int w, int h);
    // Removes the top; nothing on an empty stack.
    void pop_clip();
    // False with an empty stack; else whether the rectangle misses the top clip.
    bool is_clipped(int x, int y, int w, int h) const;
    // The rectangle cut to the top clip; true when that changed any of the four values. With an
    // empty stack the rectangle itself and false.
    bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) const;
    const std::vector<Rect>& clips() const { return clips_; }
    // Where drawing can reach: the top clip, else the whole band; empty without a band.
    Rect view() const;
    // Pops clips until at most `depth` are left.
    void truncate_clips(std::size_t depth);

protected:
    BandClips() = default;
    ~BandClips() = default;
    BandClips(const BandClips&) = delete;
    BandClips& operator=(const BandClips&) = delete;

    qorhtml::MonoBitmap* band_ = nullptr;
    unsigned band_serial_ = 0;
    std::vector<Rect> clips_;
};

} // namespace qorprt
