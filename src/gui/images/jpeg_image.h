#pragma once

#include "gui/images/buffer_image.h"

namespace qorgui {

// A JPEG picture, decoded in the constructor: depth 1 for greyscale files, 3 for all others.
// Data cut short decodes the rows present at the full size; CMYK and YCCK files, pictures of
// more than 4096 x 4096 pixels and anything libjpeg rejects leave the image empty. Nothing is
// printed or thrown.
class JPEG_Image : public BufferImage {
public:
    explicit JPEG_Image(const char* filename);
    // The block is read during the constructor only.
    JPEG_Image(const unsigned char* data, int size);
};

} // namespace qorgui
