#include "prt/prt_paint_mask.h"

#include "common/image/mono_bitmap.h"
#include "prt/band_clips.h"

#include <algorithm>
#include <cstdint>

namespace qorprt {

namespace {

std::size_t rowBytes(const Rect& r)
{
    return (std::size_t(r.w) + 7) / 8;
}

} // namespace

PrtPaintMask::PrtPaintMask(BandClips& owner, const qorhtml::RoundedBox::InnerShape& shape,
                           const std::vector<qorhtml::RoundedBox::Rect>& spans)
    : owner_(owner), band_serial_(owner.band_serial()), clip_depth_(owner.clips().size())
{
    const qorhtml::RoundedBox::Rect& bounds = shape.bounds;
    if (shape.count == 0) {
        // no inner area: nothing inside the mask is drawn
        owner_.push_clip(0, 0, 0, 0);
        return;
    }
    if (shape.count == 1) {
        owner_.push_clip(bounds.x, bounds.y, bounds.w, bounds.h);
        return;
    }
    owner_.clip_box(bounds.x, bounds.y, bounds.w, bounds.h, box_.x, box_.y, box_.w, box_.h);
    // dots beyond the band cannot be drawn, so they need no saving (and a box without a clip
    // could be far larger than the band)
    if (const qorhtml::MonoBitmap* band = owner_.band())
        box_ = Rect::intersect(box_, Rect{0, 0, band->width, band->height});
    else
        box_ = Rect{};
    owner_.push_clip(box_.x, box_.y, box_.w, box_.h);
    if (!box_.empty())
        save_outside(spans);
}

void PrtPaintMask::save_outside(const std::vector<qorhtml::RoundedBox::Rect>& spans)
{
    const int64_t boxRight = int64_t(box_.x) + box_.w, boxBottom = int64_t(box_.y) + box_.h;
    for (const qorhtml::RoundedBox::Rect& s : spans) {
        const int64_t top = std::max<int64_t>(s.y, box_.y);
        const int64_t rows = std::min<int64_t>(int64_t(s.y) + s.h, boxBottom) - top;
        if (rows <= 0)
            continue;
        // what lies left and right of the run within the box; a run reaching past the box's
        // side (the box may be cut by the clip) leaves nothing on that side
        const int64_t runLeft = std::min<int64_t>(s.x, boxRight);
        const int64_t runRight = std::max<int64_t>(int64_t(s.x) + s.w, box_.x);
        if (runLeft > box_.x)
            outside_.push_back(Rect{box_.x, int(top), int(runLeft - box_.x), int(rows)});
        if (runRight < boxRight)
            outside_.push_back(Rect{int(runRight), int(top), int(boxRight - runRight), int(rows)});
    }
    if (outside_.empty())
        return;
    std::size_t total = 0;
    for (const Rect& r : outside_)
        total += rowBytes(r) * std::size_t(r.h);
    saved_.assign(total, 0);
    const qorhtml::MonoBitmap& band = *owner_.band();
    unsigned char* to = saved_.data();
    for (const Rect& r : outside_) {
        // each saved row starts on a byte boundary with bit 7 as its leftmost dot
        for (int j = 0; j < r.h; ++j, to += rowBytes(r))
            qorhtml::MonoBitmap::copyBits(to, 0, band.row(r.y + j), r.x, r.w, false);
    }
}

PrtPaintMask::~PrtPaintMask()
{
    qorhtml::MonoBitmap* band = owner_.band();
    if (!saved_.empty() && band && owner_.band_serial() == band_serial_) {
        const unsigned char* from = saved_.data();
        for (const Rect& r : outside_) {
            band->blitRows(r.x, r.y, from, 0, 0, r.w, r.h, int(rowBytes(r)), 0);
            from += rowBytes(r) * std::size_t(r.h);
        }
    }
    // this level's clip, and any a caller left above it
    owner_.truncate_clips(clip_depth_);
}

} // namespace qorprt
