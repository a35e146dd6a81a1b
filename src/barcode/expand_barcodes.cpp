#include "barcode/expand_barcodes.h"

#include "aztec/src/encode_aztec.h"
#include "barcode/barcode_limits.h"
#include "barcode/code128.h"
#include "barcode/ean_upc.h"
#include "barcode/encode_qr.h"
#include "barcode/interleaved_2of5.h"
#include "common/base/base64.h"
#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "common/image/mono_bitmap.h"
#include "common/image/pbm_writer.h"
#include "common/image/png_io.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace qorhtml {

namespace {

constexpr char kOpen[] = "<?barcode";
constexpr std::size_t kOpenLength = sizeof(kOpen) - 1;
constexpr char kClose[] = "?>";

// More bytes than any QR or Aztec symbol holds; longer data is refused before
// its length is narrowed for the encoders.
constexpr std::size_t kMaxMatrixData = 65536;
constexpr int kAztecDefaultPercentage = 23;
constexpr int kRotatedMargin = 10;

// Runs the encoder of `type`; false for an unknown type or data it refuses.
bool encode(MonoBitmap& bitmap, const std::string& type, const std::string& data)
{
    const char* text = data.c_str();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (type == "inter-2/5")
        return encode_interleaved_2of5(bitmap, text);
    if (type == "ean-13")
        return encode_ean13(bitmap, text);
    if (type == "ean-8")
        return encode_ean8(bitmap, text);
    if (type == "upc-a")
        return encode_upca(bitmap, text);
    if (type == "upc-e")
        return encode_upce(bitmap, text);
    if (type == "code-128")
        return encode_code128(bitmap, bytes);
    if (type == "code-128r") {
        MonoBitmap symbol;
        if (!encode_code128(symbol, bytes))
            return false;
        // clear margins on both ends, then bars horizontal with the start on top
        bitmap.create(symbol.width + 2 * kRotatedMargin, 1);
        bitmap.blit(kRotatedMargin, 0, symbol, 0, 0, symbol.width, 1, 0);
        bitmap.rotateRight();
        return true;
    }
    const bool matrix = type.compare(0, 3, "qr-") == 0 || type.compare(0, 5, "aztec") == 0;
    if (matrix && data.size() > kMaxMatrixData)
        return false;
    static const char* const kQrTypes[4] = {"qr-l", "qr-m", "qr-q", "qr-h"};
    for (unsigned level = 0; level < 4; ++level)
        if (type == kQrTypes[level])
            return encode_qr(bitmap, bytes, static_cast<unsigned>(data.size()), level);
    if (type == "aztec")
        return encode_aztec(bitmap, text, static_cast<int>(data.size()), kAztecDefaultPercentage);
    if (type.compare(0, 6, "aztec-") == 0)
        return encode_aztec(bitmap, text, static_cast<int>(data.size()), atoiSaturated(type.c_str() + 6));
    return false;
}

// Enlarges the bitmap by whole factors through pixel replication, in place.
void scale(MonoBitmap& bitmap, int horizontal, int vertical)
{
    const int oldWidth = bitmap.width;
    const int oldHeight = bitmap.height;
    bitmap.resize(oldWidth * horizontal, oldHeight * vertical);
    if (horizontal > 1) {
        // right to left: a column is read before its place is written over
        for (int y = 0; y < oldHeight; ++y) {
            unsigned char* row = bitmap.row(y);
            for (int x = oldWidth - 1; x >= 0; --x) {
                const bool dark = (row[x >> 3] >> (7 - (x & 7))) & 1;
                if (dark)
                    MonoBitmap::setBits(row, x * horizontal, horizontal);
                else
                    MonoBitmap::clearBits(row, x * horizontal, horizontal);
            }
        }
    }
    if (vertical > 1) {
        const std::size_t stride = static_cast<std::size_t>(bitmap.bytesPerRow);
        for (int y = bitmap.height - 1; y >= 0; --y)
            if (y / vertical != y)
                std::memcpy(bitmap.row(y), bitmap.row(y / vertical), stride);
    }
}

std::string base64(const void* data, std::size_t length)
{
    const std::size_t size = (length + 2) / 3 * 4 + 1;
    std::string text(size, '\0');
    const int written = base64Encode(data, static_cast<int>(length), &text[0], static_cast<int>(size));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

std::string imageElement(const MonoBitmap& bitmap, bool png)
{
    if (png) {
        std::string file;
        if (!writePNG(file, bitmap))
            return std::string();
        return "<img src='data:image/png;base64," + base64(file.data(), file.size()) + "'>";
    }
    std::string file;
    writePBM(file, bitmap);
    return "<img src='data:image/x-portable-bitmap;base64," + base64(file.data(), file.size()) + "'>";
}

// The fewest pixels a picture of this type and requested size can have, known before encoding.
// Scaling by whole factors never leaves less than half the request along a side it fills: a
// one-dimensional code is exactly as high as asked (as wide, turned) and more than half as wide;
// the square symbols more than half the smaller side on both sides. The one-pixel-per-module case
// only gives more.
std::int64_t fewestPixels(const std::string& type, int width, int height)
{
    const bool square = type.compare(0, 3, "qr-") == 0 || type.compare(0, 5, "aztec") == 0;
    const std::int64_t w = width, h = height;
    if (square) {
        const std::int64_t side = std::min(w, h) / 2;
        return std::max<std::int64_t>(side * side, 1);
    }
    return std::max<std::int64_t>(w * h / 2, 1);
}

// The image element of one instruction's inner text, or nothing when it is dropped. A picture
// larger than the pixels left in the page's budget is dropped too, and otherwise spends them; an
// instruction whose picture cannot fit in what is left is dropped before its symbol is encoded.
std::optional<std::string> buildReplacement(const std::string& inner, bool png, std::int64_t& pixelsLeft)
{
    std::vector<std::string> tokens;
    splitWords(tokens, inner);
    if (tokens.size() != 4)
        return std::nullopt;
    // the size decides nothing that encoding could change, and an invalid one drops the instruction
    // anyway: it is read first, so that a page past its budget encodes nothing more
    const int width = atoiSaturated(tokens[2].c_str());
    const int height = atoiSaturated(tokens[3].c_str());
    if (width <= 0 || height <= 0 || width > kMaxBarcodeSide || height > kMaxBarcodeSide)
        return std::nullopt;
    if (fewestPixels(tokens[0], width, height) > pixelsLeft)
        return std::nullopt;
    const std::string data = percentDecode(tokens[1]);
    MonoBitmap bitmap;
    if (!encode(bitmap, tokens[0], data))
        return std::nullopt;
    const int bw = bitmap.width;
    const int bh = bitmap.height;
    if (static_cast<std::int64_t>(bitmap.bytesPerRow) * bh == 0 || bw > kMaxBarcodeSide ||
        bh > kMaxBarcodeSide)
        return std::nullopt;

    // one-dimensional codes (a row, or a column for code-128r) scale each way on
    // their own; two-dimensional symbols keep square modules
    const bool twoDimensional = bw != 1 && bh != 1;
    int horizontal = width / bw;
    int vertical = height / bh > 1 ? height / bh : 1;
    if (horizontal == 0) {
        horizontal = 1;
        if (twoDimensional)
            vertical = 1;
    } else if (twoDimensional) {
        horizontal = vertical = horizontal < vertical ? horizontal : vertical;
    }
    const std::int64_t scaledWidth = static_cast<std::int64_t>(bw) * horizontal;
    const std::int64_t scaledHeight = static_cast<std::int64_t>(bh) * vertical;
    if (scaledWidth > kMaxBarcodeSide || scaledHeight > kMaxBarcodeSide)
        return std::nullopt;
    if (scaledWidth * scaledHeight > pixelsLeft)
        return std::nullopt;
    pixelsLeft -= scaledWidth * scaledHeight;
    scale(bitmap, horizontal, vertical);
    return imageElement(bitmap, png);
}

// A picture that cannot be allocated drops its instruction like any other failure.
std::optional<std::string> replacement(const std::string& inner, bool png, std::int64_t& pixelsLeft)
{
    try {
        return buildReplacement(inner, png, pixelsLeft);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

bool expand_barcodes(std::string& html, bool png)
{
    // the result is built in a second string so that many instructions cost one pass
    std::string out;
    std::size_t copied = 0;
    bool complete = true;
    std::int64_t pixelsLeft = kMaxBarcodePagePixels;
    for (;;) {
        const std::size_t start = html.find(kOpen, copied);
        if (start == std::string::npos)
            break;
        const std::size_t end = html.find(kClose, start + 2);
        if (end == std::string::npos) {
            complete = false;
            break;
        }
        if (out.empty())
            out.reserve(html.size());
        out.append(html, copied, start - copied);
        const std::optional<std::string> image =
            replacement(html.substr(start + kOpenLength, end - start - kOpenLength), png, pixelsLeft);
        if (image)
            out += *image;
        copied = end + 2;
    }
    if (copied == 0)
        return complete;
    out.append(html, copied, std::string::npos);
    html = std::move(out);
    return complete;
}

} // namespace qorhtml
