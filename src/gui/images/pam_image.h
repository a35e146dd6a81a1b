#pragma once

#include "common/image/pam_io.h"
#include "gui/images/buffer_image.h"

#include <memory>

namespace qorgui {

// The byte source of the Netpbm pictures: a file (qorhtml::PAM_File) or a memory block
// (qorhtml::PAM_Memory).
using PAM_IO = qorhtml::PAM_IO;

// A source over the named file (opened with mode "rb") or over a memory block the caller keeps
// alive; null for a null name or block, a size of 0 or less, or no memory. Nothing is thrown.
std::unique_ptr<PAM_IO> pam_source(const char* filename);
std::unique_ptr<PAM_IO> pam_source(const unsigned char* data, int size);

// A Netpbm grey or colour picture (P2, P3, P5, P6, PAM P7), decoded in the constructor: depth 1
// for P2 and P5, 3 for P3 and P6, the PAM DEPTH (1 to 4) for P7, samples scaled to 0..255. A file
// that breaks the grammar, or of more than 4096 x 4096 pixels, leaves the image empty.
class PAM_Image : public BufferImage {
public:
    explicit PAM_Image(const char* filename);
    // The block is read during the constructor only.
    PAM_Image(const unsigned char* data, int size);
    // Reads from the source's current place.
    explicit PAM_Image(PAM_IO& in);

private:
    void read(PAM_IO& in);
};

} // namespace qorgui
