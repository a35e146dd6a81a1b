#pragma once

#include "common/geometry/rounded_box.h"

#include <memory>
#include <vector>

namespace qorgui {

// Restricts painting to a rounded area that the toolkit cannot clip to: it clips to the area's
// bounding box (within the clip in force) and saves the screen pixels of the corner gaps, the
// parts of that box outside the area; ending the mask writes them back, undoing whatever was
// painted there. Masks nest like clips (they push through the ClipStack) and end in the reverse
// order of their start. Toolkit thread only, inside drawing, on a window whose pixels can be read
// back (a double-buffered window, so that the read sees the back buffer).
class PaintMask {
public:
    typedef qorhtml::RoundedBox::Rect Rect;

    // Starts the mask over the area's rectangles (RoundedBox::inner_rects: horizontal bands).
    explicit PaintMask(const std::vector<Rect>& rects);
    // Ends it: restores the saved pixels, then pops the clip.
    ~PaintMask();
    PaintMask(const PaintMask&) = delete;
    PaintMask& operator=(const PaintMask&) = delete;

    // The clipped bounding box (all 0 for an empty or single-rectangle list).
    const Rect& bounds() const { return bounds_; }
    // The gaps whose pixels were saved, in the order they were saved.
    const std::vector<Rect>& gaps() const { return gaps_; }
    // Bytes of saved pixels (3 per pixel); 0 when nothing was saved.
    std::size_t saved_bytes() const { return saved_bytes_; }

private:
    void save_gaps(const std::vector<Rect>& rects);

    Rect bounds_{0, 0, 0, 0};
    std::unique_ptr<unsigned char[]> pixels_;
    std::size_t saved_bytes_ = 0;
    std::vector<Rect> gaps_;
};

// Draws the line (x1, y1)-(x2, y2) in the current colour within the clip in force
// (draw_clipped_line); the datum is ignored. The call-back that RoundedBox::for_each_rect takes to
// paint one border part.
void draw_span_line(void* datum, int x1, int y1, int x2, int y2);

} // namespace qorgui
