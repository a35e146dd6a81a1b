#pragma once

#include "common/image/pam_io.h"

#include <FL/Fl_Bitmap.H>

#include <vector>

namespace qorgui {

// A Netpbm bitmap (P1, P4), decoded in the constructor into FLTK's bitmap layout: (width + 7) / 8
// bytes a row, bit 0 the leftmost pixel, a set bit ink. It draws black ink on white paper. A file
// that breaks the grammar, or of more than 4096 x 4096 pixels, leaves the image empty.
class PBM_Image : public Fl_Bitmap {
public:
    explicit PBM_Image(const char* filename);
    // The block is read during the constructor only.
    PBM_Image(const unsigned char* data, int size);
    // Reads from the source's current place.
    explicit PBM_Image(qorhtml::PAM_IO& in);
    PBM_Image(const PBM_Image&) = delete;
    PBM_Image& operator=(const PBM_Image&) = delete;

    // Fills the rectangle with white (colour index 255), then draws the ink black (index 56).
    void draw(int X, int Y, int W, int H, int cx = 0, int cy = 0) override;
    using Fl_Bitmap::draw;
    // A scaled copy, again a PBM_Image so that it draws black on white too; null for an empty size.
    Fl_Image* copy(int W, int H) override;
    using Fl_Bitmap::copy;

private:
    PBM_Image(std::vector<unsigned char>&& rows, int width, int height);
    void read(qorhtml::PAM_IO& in);
    void adopt(std::vector<unsigned char>&& rows, int width, int height);

    std::vector<unsigned char> rows_;
};

} // namespace qorgui
