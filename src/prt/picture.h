#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <memory>

namespace qorprt {

// A decoded picture: width x height pixels of red, green, blue and alpha bytes; all zero is transparent.
using Picture = qorhtml::matrix<qorhtml::RGBA>;
// Pictures are shared between the cache and the objects that draw them; empty: no picture.
using PicturePtr = std::shared_ptr<Picture>;

} // namespace qorprt
