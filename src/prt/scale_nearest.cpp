/*
 * Resamples an RGBA picture by integer index arithmetic without blending; the full scale is the
 * window at offset 0 whose scaled size equals the destination's.
 */
#include "prt/scale_nearest.h"

#include <cstddef>
#include <vector>

namespace qorprt {

void scale_nearest(qorhtml::matrix<qorhtml::RGBA>& destination, const qorhtml::matrix<qorhtml::RGBA>& source)
{
    scale_nearest_window(destination, source, destination.width(), destination.height(), 0, 0);
}

void scale_nearest_window(qorhtml::matrix<qorhtml::RGBA>& destination,
                          const qorhtml::matrix<qorhtml::RGBA>& source, int64_t dw, int64_t dh, int64_t ox,
                          int64_t oy)
{
    const std::size_t w = destination.width(), h = destination.height();
    // A window reaching outside the dw x dh picture is refused whole, not cut; this keeps the
    // indices computed below under sw and sh.
    if (w == 0 || h == 0 || source.empty() || dw <= 0 || dh <= 0 || ox < 0 || oy < 0 ||
        ox + int64_t(w) > dw || oy + int64_t(h) > dh)
        return;
    const uint64_t sw = source.width(), sh = source.height();
    // the source column of every destination column, computed once
    std::vector<std::size_t> columns(w);
    // Division rounds down: sw = 3, dw = 5, ox = 0 gives columns 0, 0, 1, 1, 2.
    for (std::size_t i = 0; i < w; ++i)
        columns[i] = std::size_t((uint64_t(ox) + i) * sw / uint64_t(dw));
    const qorhtml::RGBA* from = source.data();
    qorhtml::RGBA* to = destination.data();
    for (std::size_t j = 0; j < h; ++j) {
        // Adding oy before dividing makes adjoining windows join without a seam.
        const qorhtml::RGBA* row = from + std::size_t((uint64_t(oy) + j) * sh / uint64_t(dh)) * sw;
        for (std::size_t i = 0; i < w; ++i)
            *to++ = row[columns[i]];
    }
}

} // namespace qorprt
