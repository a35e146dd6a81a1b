// Reads any bytes as Netpbm through the memory source, with the screen readers (PAM_Image's
// P2, P3, P5, P6, P7 and PBM_Image's P1, P4) and the printer's reader of P1 to P7. A picture
// stays within 4096 x 4096; where the two sides share their grammar (all but P7 headers) they
// agree, and the printer's RGBA is the screen's pixels expanded.
#include "common/image/mono_bitmap.h"
#include "common/image/netpbm_reader.h"
#include "common/image/pam_io.h"
#include "common/image/pixel_buffer.h"
#include "fuzz_image_input.h"
#include "small_quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > qorfuzz::kMaxImageInput)
        return 0;
    const std::unique_ptr<uint8_t[]> exact = qorfuzz::exactCopy(data, size);
    qorhtml::PAM_Memory forPam(exact.get(), size), forPbm(exact.get(), size), forPrinter(exact.get(), size);
    qorhtml::PixelBuffer pixels;
    qorhtml::MonoBitmap bitmap;
    qorhtml::matrix<qorhtml::RGBA> rgba;
    const bool pam = qorhtml::readPAM(pixels, forPam);
    const bool pbm = qorhtml::readPBM(bitmap, forPbm);
    const bool printed = qorhtml::readPNM(rgba, forPrinter);
    if (pam && pbm)
        std::abort();
    if (printed && !qorfuzz::withinPixelLimit(rgba))
        std::abort();
    if (pam && (pixels.data.size() != size_t(pixels.width) * pixels.height * pixels.bytesPerPixel ||
                pixels.bytesPerPixel < 1 || pixels.bytesPerPixel > 4))
        std::abort();
    const bool pamHeader = size >= 2 && data[0] == 'P' && data[1] == '7';
    if (!pamHeader && printed != (pam || pbm))
        std::abort();
    if (!printed || pamHeader)
        return 0;
    for (unsigned y = 0; y < rgba.height(); ++y)
        for (unsigned x = 0; x < rgba.width(); ++x) {
            const qorhtml::RGBA p = rgba.at(x, y);
            if (pbm) {
                const unsigned char v = bitmap.getPixel(int(x), int(y)) ? 0 : 255;
                if (p != qorhtml::RGBA{v, v, v, 255})
                    std::abort();
            } else {
                const unsigned char* s = pixels.pixel(x, y);
                const bool colour = pixels.bytesPerPixel >= 3;
                const bool alpha = pixels.bytesPerPixel % 2 == 0;
                const qorhtml::RGBA want{s[0], colour ? s[1] : s[0], colour ? s[2] : s[0],
                                         alpha ? s[pixels.bytesPerPixel - 1]
                                               : static_cast<unsigned char>(255)};
                if (p != want)
                    std::abort();
            }
        }
    return 0;
}
