#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstdint>

namespace qorprt {

// Fills `destination`, whose size is already set, from `source` by nearest neighbour: pixel
// (i, j) takes source pixel (i * sw / dw, j * sh / dh). A destination of width or height 0,
// or an empty source, leaves the destination unchanged.
void scale_nearest(qorhtml::matrix<qorhtml::RGBA>& destination, const qorhtml::matrix<qorhtml::RGBA>& source);

// The same for a window of the scaled picture: `destination` (its size already set) receives
// the pixels (ox .. ox + its width - 1, oy .. oy + its height - 1) of `source` scaled to
// dw x dh. Lets a caller scale only what it can show of a very large scaled size.
void scale_nearest_window(qorhtml::matrix<qorhtml::RGBA>& destination,
                          const qorhtml::matrix<qorhtml::RGBA>& source, int64_t dw, int64_t dh, int64_t ox,
                          int64_t oy);

} // namespace qorprt
