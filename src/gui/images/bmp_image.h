#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"
#include "gui/images/buffer_image.h"

namespace qorgui {

// A BMP picture, decoded in the constructor by the common BMP reader: depth 4 when the file
// carries alpha, else 3; at most 4096 pixels a side. A file it cannot decode leaves the image
// empty.
class BMP_Image : public BufferImage {
public:
    explicit BMP_Image(const char* filename);
    // The block is read during the constructor only.
    BMP_Image(const unsigned char* data, int size);

private:
    void take(const qorhtml::matrix<qorhtml::RGBA>& picture, bool hasAlpha);
};

} // namespace qorgui
