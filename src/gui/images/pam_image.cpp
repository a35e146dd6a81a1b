#include "gui/images/pam_image.h"

#include "common/image/netpbm_reader.h"

#include <new>

namespace qorgui {

PAM_Image::PAM_Image(const char* filename)
{
    if (!filename)
        return;
    try {
        qorhtml::PAM_File in(filename);
        read(in);
    } catch (const std::bad_alloc&) {
        // the file name could not be copied: the image stays empty
    }
}

PAM_Image::PAM_Image(const unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    qorhtml::PAM_Memory in(data, std::size_t(size));
    read(in);
}

PAM_Image::PAM_Image(PAM_IO& in)
{
    read(in);
}

void PAM_Image::read(PAM_IO& in)
{
    qorhtml::PixelBuffer pixels;
    if (qorhtml::readPAM(pixels, in))
        adopt(std::move(pixels));
}

} // namespace qorgui
