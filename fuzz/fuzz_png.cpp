// Decodes any bytes as a PNG file (the check without pixels must agree), and writes a 1-bit bitmap made of
// the same bytes as a PNG that must read back with the same pixels.
#include "common/image/mono_bitmap.h"
#include "common/image/png_io.h"

#include "fuzz_image_input.h"
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The same bytes with every chunk's CRC made right, so that mutations reach past
// libpng's checksum test.
std::string withGoodCRCs(const uint8_t* data, size_t size)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    size_t pos = 8;
    while (pos + 12 <= s.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data() + pos);
        const uint32_t length = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        if (length > s.size() - pos - 12)
            break;
        const uLong crc = crc32(0, p + 4, uInt(length + 4));
        for (int i = 0; i < 4; ++i)
            s[pos + 8 + length + size_t(i)] = static_cast<char>(crc >> (24 - 8 * i));
        pos += 12 + length;
    }
    return s;
}

void roundTrip(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    qorhtml::MonoBitmap bitmap(width, height);
    for (size_t i = 2; i < size && i - 2 < bitmap.bits.size(); ++i)
        bitmap.bits[i - 2] = data[i];
    std::string png;
    check(qorhtml::writePNG(png, bitmap));
    qorhtml::matrix<qorhtml::RGBA> image;
    check(qorhtml::readPNG(image, png.data(), uint32_t(png.size())));
    check(int(image.width()) == width && int(image.height()) == height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char want = bitmap.getPixel(x, y) ? 0 : 255;
            const qorhtml::RGBA p = image.at(unsigned(x), unsigned(y));
            check(p.r == want && p.g == want && p.b == want && p.a == 255);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > qorfuzz::kMaxImageInput)
        return 0;
    const std::unique_ptr<uint8_t[]> exact = qorfuzz::exactCopy(data, size);
    qorhtml::matrix<qorhtml::RGBA> image;
    const bool decoded = qorhtml::readPNG(image, exact.get(), uint32_t(size));
    if (decoded)
        check(qorfuzz::withinPixelLimit(image));
    // the check without pixels reads the same data to the same end
    check(qorhtml::checkPNG(exact.get(), uint32_t(size)) == decoded);
    const std::string repaired = withGoodCRCs(data, size);
    const bool repairedDecoded = qorhtml::readPNG(image, repaired.data(), uint32_t(repaired.size()));
    if (repairedDecoded)
        check(qorfuzz::withinPixelLimit(image));
    check(qorhtml::checkPNG(repaired.data(), uint32_t(repaired.size())) == repairedDecoded);
    roundTrip(data, size);
    return 0;
}
