#pragma once

#include "common/image/pixel_buffer.h"

#include <FL/Fl_RGB_Image.H>

namespace qorgui {

// An FLTK colour image over a decoded pixel buffer that it keeps: the base shows the buffer's
// pixels (rows top to bottom, 1 to 4 bytes a pixel, no padding) without copying them. It starts
// empty (no pixels, 0 x 0, depth 3, line delta 0), which is how a decoder reports failure.
class BufferImage : public Fl_RGB_Image {
public:
    BufferImage(const BufferImage&) = delete;
    BufferImage& operator=(const BufferImage&) = delete;

protected:
    BufferImage();
    // Shows `pixels` from now on; a buffer without pixels or of a size FLTK cannot take leaves the
    // image empty.
    void adopt(qorhtml::PixelBuffer&& pixels);

private:
    qorhtml::PixelBuffer pixels_;
};

} // namespace qorgui
