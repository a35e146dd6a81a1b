/*
 * Decodes Netpbm pictures in the constructors, which all end in read. Those for a file or a block
 * first wrap their input with pam_source and do nothing when that gives null.
 */
#include "gui/images/pam_image.h"

#include "common/image/netpbm_reader.h"

#include <new>

namespace qorgui {

std::unique_ptr<PAM_IO> pam_source(const char* filename)
{
    if (!filename)
        return nullptr;
    try {
        return std::make_unique<qorhtml::PAM_File>(filename);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<PAM_IO> pam_source(const unsigned char* data, int size)
{
    if (!data || size <= 0)
        return nullptr;
    try {
        return std::make_unique<qorhtml::PAM_Memory>(data, std::size_t(size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PAM_Image::PAM_Image(const char* filename)
{
    // The source lives only for this statement, so it is gone once the constructor returns.
    if (const std::unique_ptr<PAM_IO> in = pam_source(filename))
        read(*in);
}

PAM_Image::PAM_Image(const unsigned char* data, int size)
{
    if (const std::unique_ptr<PAM_IO> in = pam_source(data, size))
        read(*in);
}

PAM_Image::PAM_Image(PAM_IO& in)
{
    read(in);
}

void PAM_Image::read(PAM_IO& in)
{
    // Decoding goes into a local buffer, so a failed readPAM leaves the image as it was, empty.
    qorhtml::PixelBuffer pixels;
    if (qorhtml::readPAM(pixels, in))
        adopt(std::move(pixels));
}

} // namespace qorgui
