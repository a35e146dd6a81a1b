// The screen's picture loader on arbitrary bytes: the first byte picks the data URL's media type
// (or none, typing the bytes by their content), the rest is the payload. Whatever decodes has
// 1 to 4096 x 4096 pixels and the depth its class promises; an animation steps through its frames
// and wraps back to frame 0.
#include "common/base/base64.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/image_loader.h"

#include "fuzz_image_input.h"
#include "quiet_log.h"
#include "small_quarantine.h"

#include <FL/Fl_Bitmap.H>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const kMediaTypes[] = {
    "gif", "bmp",  "x-portable-bitmap", "x-portable-graymap", "x-portable-pixmap", "x-portable-arbitrarymap",
    "png", "jpeg",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the screen layer logs pictures it cannot load on the GUI channel
    static const bool quiet = (quietLog(qorhtml::kLogChannelGui), true);
    (void)quiet;
    if (size < 1 || size > qorfuzz::kMaxImageInput)
        return 0;
    const std::size_t n = size - 1;
    std::string text(n / 3 * 4 + 8, '\0');
    const int length = qorhtml::base64Encode(data + 1, int(n), &text[0], int(text.size()));
    check(length >= 0);
    text.resize(std::size_t(length));
    const std::size_t pick = data[0] % (std::size(kMediaTypes) + 1);
    // a type chosen by the prefix; the last choice types the bytes by their content
    const qorgui::ImageType sniffed = qorgui::image_type_of_content(data + 1, n);
    const char* mediaType = pick < std::size(kMediaTypes) ? kMediaTypes[pick] : nullptr;
    if (!mediaType) {
        switch (sniffed) {
        case qorgui::ImageType::GIF:
            mediaType = "gif";
            break;
        case qorgui::ImageType::BMP:
            mediaType = "bmp";
            break;
        case qorgui::ImageType::PBM:
            mediaType = "x-portable-bitmap";
            break;
        case qorgui::ImageType::PAM:
            mediaType = "x-portable-pixmap";
            break;
        case qorgui::ImageType::PNG:
            mediaType = "png";
            break;
        case qorgui::ImageType::JPEG:
            mediaType = "jpeg";
            break;
        case qorgui::ImageType::None:
            return 0;
        }
    }
    const std::string url = std::string("data:image/") + mediaType + ";base64," + text;
    qorgui::DecodedImage decoded = qorgui::decode_image(url);
    check((decoded.load == qorgui::ImageLoad::Decoded) == bool(decoded.image));
    if (!decoded.image)
        return 0;
    Fl_Image& image = *decoded.image;
    check(image.w() >= 1 && image.h() >= 1 &&
          std::uint64_t(image.w()) * std::uint64_t(image.h()) <= 4096u * 4096u);
    if (dynamic_cast<Fl_Bitmap*>(&image))
        check(image.d() == 0);
    else
        check(image.d() >= 1 && image.d() <= 4);
    if (auto* gif = dynamic_cast<qorgui::Animated_GIF_Image*>(&image)) {
        const unsigned char* array = gif->array;
        for (int f = 1; f < gif->frame_count() && f < 64; ++f)
            gif->select_frame(f);
        gif->select_frame(0);
        check(gif->array == array && gif->current_frame() == 0);
    }
    return 0;
}
