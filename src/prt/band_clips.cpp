// The band and clip stack that the print canvas draws within.
#include "prt/band_clips.h"

#include "common/image/mono_bitmap.h"

namespace qorprt {

void BandClips::push_clip(int x, int y, int w, int h)
{
    const Rect r{x, y, w, h};
    // For example, {80, 10, 40, 40} pushed over {0, 0, 100, 50} is stored as {80, 10, 20, 40}.
    if (clips_.empty())
        clips_.push_back(r.empty() ? Rect{} : r);
    else
        clips_.push_back(Rect::intersect(r, clips_.back()));
}

void BandClips::pop_clip()
{
    if (!clips_.empty())
        clips_.pop_back();
}

void BandClips::truncate_clips(std::size_t depth)
{
    // Without this test, resize would grow a shorter stack with empty clips, which hide
    // everything.
    if (clips_.size() > depth)
        clips_.resize(depth);
}

Rect BandClips::view() const
{
    if (!band_)
        return Rect{};
    // Clips are not cut to the band when pushed, so this rectangle may reach beyond it.
    if (!clips_.empty())
        return clips_.back();
    const Rect whole{0, 0, band_->width, band_->height};
    return whole.empty() ? Rect{} : whole;
}

bool BandClips::is_clipped(int x, int y, int w, int h) const
{
    if (clips_.empty())
        return false;
    // A rectangle without area has no overlap and counts as clipped.
    return Rect::intersect(Rect{x, y, w, h}, clips_.back()).empty();
}

bool BandClips::clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) const
{
    const Rect in{x, y, w, h};
    const Rect out = clips_.empty() ? in : Rect::intersect(in, clips_.back());
    cx = out.x;
    cy = out.y;
    cw = out.w;
    ch = out.h;
    // An empty result is all zeros, so a zero-width rectangle at x = 5 also reports a change.
    return !clips_.empty() && out != in;
}

} // namespace qorprt
