// Expands barcode instructions in any text, as PBM and as PNG data URLs, and runs
// every encoder on the raw bytes: no crash, and every picture stays within the
// size limit.
#include "barcode/barcode_limits.h"
#include "barcode/code128.h"
#include "barcode/ean_upc.h"
#include "barcode/encode_qr.h"
#include "barcode/expand_barcodes.h"
#include "barcode/interleaved_2of5.h"
#include "common/base/base64.h"
#include "common/image/mono_bitmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every PBM picture of the expanded text has a size within the limit and
// exactly the bytes its header announces.
void checkPictures(const std::string& html)
{
    static const std::string kOpen = "<img src='data:image/x-portable-bitmap;base64,";
    for (std::size_t pos = html.find(kOpen); pos != std::string::npos; pos = html.find(kOpen, pos)) {
        pos += kOpen.size();
        const std::size_t end = html.find('\'', pos);
        check(end != std::string::npos);
        std::vector<unsigned char> file;
        check(qorhtml::decodeDataURL(file, html.substr(pos, end - pos)));
        file.push_back(0);
        int width = 0, height = 0, consumed = 0;
        // "%d%n", not "%d\n%n": white space in a format would also eat raster bytes
        check(std::sscanf(reinterpret_cast<const char*>(file.data()), "P4\n%d %d%n", &width, &height,
                          &consumed) == 2);
        check(file[static_cast<std::size_t>(consumed)] == '\n');
        ++consumed;
        check(width >= 1 && height >= 1 && width <= qorhtml::kMaxBarcodeSide &&
              height <= qorhtml::kMaxBarcodeSide);
        check(file.size() - 1 - static_cast<std::size_t>(consumed) ==
              static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height));
    }
}

void checkBitmap(bool ok, const qorhtml::MonoBitmap& bitmap)
{
    if (!ok)
        return;
    check(bitmap.width >= 1 && bitmap.height >= 1);
    check(bitmap.width <= qorhtml::kMaxBarcodeSide && bitmap.height <= qorhtml::kMaxBarcodeSide);
    check(bitmap.bits.size() == static_cast<std::size_t>(bitmap.bytesPerRow) * bitmap.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string html = text;
    const bool complete = qorhtml::expand_barcodes(html, false);
    if (!complete)
        check(html.find("<?barcode") != std::string::npos);
    // pictures written into the input itself are not ours to check
    if (text.find("data:image/x-portable-bitmap") == std::string::npos)
        checkPictures(html);
    std::string png = text;
    check(qorhtml::expand_barcodes(png, true) == complete);

    // the encoders on the raw bytes (NUL-terminated copies for the 1-D ones)
    qorhtml::MonoBitmap bitmap;
    const char* c = text.c_str();
    checkBitmap(qorhtml::encode_interleaved_2of5(bitmap, c), bitmap);
    checkBitmap(qorhtml::encode_ean13(bitmap, c), bitmap);
    checkBitmap(qorhtml::encode_ean8(bitmap, c), bitmap);
    checkBitmap(qorhtml::encode_upca(bitmap, c), bitmap);
    checkBitmap(qorhtml::encode_upce(bitmap, c), bitmap);
    checkBitmap(qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(c)), bitmap);
    if (size > 0 && size <= 512) {
        const std::vector<unsigned char> exact(data, data + size);
        checkBitmap(qorhtml::encode_qr(bitmap, exact.data(), static_cast<unsigned>(size), data[0]), bitmap);
    }
    return 0;
}
