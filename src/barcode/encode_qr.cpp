#include "barcode/encode_qr.h"

#include "common/image/mono_bitmap.h"

#include <qrencode.h>

#include <cstring>
#include <memory>
#include <string>

namespace qorhtml {

namespace {

// No version holds more than 7089 characters (numeric data at level L): longer
// data is refused before the library is asked.
constexpr unsigned kMaxQrCharacters = 7089;
constexpr int kQuietZone = 4;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

bool encode_qr(MonoBitmap& bitmap, const unsigned char* data, unsigned length, unsigned level)
{
    if (length > kMaxQrCharacters)
        return false;
    static const QRecLevel kLevels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const QRecLevel ecLevel = level < 4 ? kLevels[level] : QR_ECLEVEL_M;
    std::unique_ptr<QRcode, QrFree> code;
    if (length > 0 && std::memchr(data, 0, length)) {
        code.reset(QRcode_encodeData(static_cast<int>(length), data, 0, ecLevel));
    } else {
        // the library splits text into numeric, alphanumeric and 8-bit segments;
        // the copy gives it the terminating NUL the caller's bytes may lack
        const std::string text = length ? std::string(reinterpret_cast<const char*>(data), length) : "";
        code.reset(QRcode_encodeString(text.c_str(), 0, ecLevel, QR_MODE_8, 1));
    }
    if (!code || code->width <= 0)
        return false;
    const int w = code->width;
    bitmap.create(w + 2 * kQuietZone, w + 2 * kQuietZone);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if (code->data[y * w + x] & 1)
                bitmap.setPixelUnchecked(x + kQuietZone, y + kQuietZone, 1);
    return true;
}

} // namespace qorhtml
