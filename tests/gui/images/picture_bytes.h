// What the picture suites share: bytes as the decoders take them, an image's pixels as bytes, and
// data URLs of given bytes.
#pragma once

#include "common/base/base64.h"

#include <FL/Fl_RGB_Image.H>

#include <string>

namespace qortest {

inline const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The pixel array as FLTK reads it (width x height x depth bytes, no padding); empty without one.
inline std::string pixelsOf(const Fl_RGB_Image& image)
{
    if (!image.array)
        return std::string();
    return std::string(reinterpret_cast<const char*>(image.array),
                       std::size_t(image.w()) * image.h() * image.d());
}

// "data:<media type>;base64," and the bytes in base64.
inline std::string dataURL(const std::string& mediaType, const std::string& bytes)
{
    std::string text(bytes.size() / 3 * 4 + 8, '\0');
    const int n = qorhtml::base64Encode(bytes.data(), int(bytes.size()), &text[0], int(text.size()));
    text.resize(n > 0 ? std::size_t(n) : 0);
    return "data:" + mediaType + ";base64," + text;
}

} // namespace qortest
