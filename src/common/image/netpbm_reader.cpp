/*
 * Decodes the PNM family (P1 to P7) from a PAM_IO stream into a 1-bit bitmap, a byte-per-sample
 * pixel buffer or an RGBA matrix. The magic is read first because its digit picks the header
 * parser and the sample reader; then come the header, the size checks, the allocation and the
 * samples, in stream order. Bitmaps go through decodePbm, the other forms through decodePam, and
 * the RGBA reader expands what either one yields. The public readers turn a failed allocation into
 * false and leave the output empty on any failure.
 */
#include "common/image/netpbm_reader.h"

#include "common/base/string_helpers.h"
#include "common/image/image_limits.h"
#include "common/image/mono_bitmap.h"
#include "common/image/pam_io.h"
#include "common/image/pixel_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace qorhtml {

namespace {

// How a PAM (P7) header ends.
enum class PamHeaderEnd {
    // Used by readPAM; readPNM takes the stricter EndhdrOnly.
    FirstBlankLine, // ENDHDR, an empty or over-long line, or the end of the data
    EndhdrOnly,     // ENDHDR; the end of the data before it fails
};

// The zero defaults matter: a P7 header that omits a keyword leaves its field at 0, which
// validSize refuses.
struct Header {
    char form = 0; // the digit after "P"
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t maxval = 0;
    std::int64_t depth = 0;
};

// Gives 0 when two bytes can't be read or the first is not 'P'.
char readMagic(PAM_IO& in)
{
    char magic[2] = {0, 0};
    if (in.read(magic, 2) != 2 || magic[0] != 'P')
        return 0;
    return magic[1];
}

// P1 to P6: width, height and (but for bitmaps) maxval as fields with comments removed, and
// at least the white space after the last one.
bool readFieldHeader(PAM_IO& in, Header& h)
{
    char field[PAM_IO::kFieldSize];
    // Listed in file order, so a count of 2 stops before maxval, which bitmaps don't carry.
    std::int64_t* values[] = {&h.width, &h.height, &h.maxval};
    const bool bitmap = h.form == '1' || h.form == '4';
    const int count = bitmap ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        if (in.token(field) < 1)
            return false;
        *values[i] = atoiSaturated(field);
    }
    // Bitmaps get maxval 1 and depth 1 here so that they pass the same validSize check as the
    // other forms.
    if (bitmap)
        h.maxval = 1;
    h.depth = h.form == '3' || h.form == '6' ? 3 : 1;
    return !in.eof();
}

// P7: header lines of "KEYWORD value" after the magic's own newline.
bool readPamHeader(PAM_IO& in, PamHeaderEnd end, Header& h)
{
    char c = 0;
    if (in.read(&c, 1) != 1 || c != '\n')
        return false;
    char line[PAM_IO::kFieldSize];
    for (;;) {
        const int n = in.getline(line);
        // True here only ends the header: if the lines so far lacked a size, validSize still
        // fails.
        if (n < 0)
            return end == PamHeaderEnd::FirstBlankLine;
        if (n == 0) {
            if (end == PamHeaderEnd::FirstBlankLine)
                return true;
            continue;
        }
        if (line[0] == '#')
            continue;
        // The line is split in place: "WIDTH 640" becomes keyword "WIDTH" and value "640".
        char* value = line;
        while (*value && !isCSpace(*value))
            ++value;
        // Must be noted before the terminator is written; without a separator, value + 1 would lie
        // past the end of the string.
        const bool hasValue = *value != '\0';
        *value = '\0';
        const char* keyword = line;
        if (std::strcmp(keyword, "ENDHDR") == 0)
            return true;
        // A repeated keyword overrides the earlier value, a keyword without a value stores 0, and
        // unknown keywords are ignored.
        const std::int64_t v = hasValue ? atoiSaturated(value + 1) : 0;
        if (std::strcmp(keyword, "HEIGHT") == 0)
            h.height = v;
        else if (std::strcmp(keyword, "WIDTH") == 0)
            h.width = v;
        else if (std::strcmp(keyword, "DEPTH") == 0)
            h.depth = v;
        else if (std::strcmp(keyword, "MAXVAL") == 0)
            h.maxval = v;
    }
}

// The header's sizes in 64 bits against the readers' bound.
bool validSize(const Header& h)
{
    // Each side is bounded before the product is formed, so the multiplication can't overflow 64
    // bits. The maxval limit keeps a raw sample within two bytes and the scale table within 65536
    // entries.
    return h.maxval >= 1 && h.maxval <= 65535 && h.width >= 1 && h.height >= 1 && h.depth >= 1 &&
           h.depth <= 4 && h.width <= kMaxImagePixels && h.height <= kMaxImagePixels &&
           h.width * h.height <= kMaxImagePixels;
}

// The fewest bytes that can hold the samples: raw forms their exact size, text forms a
// digit and a separator for each (a bitmap's "0" and "1" may stand together).
std::int64_t leastRasterBytes(const Header& h)
{
    // Call only after validSize, which keeps these products small. A P4 picture 10 wide and 3 high
    // needs (10 + 7) / 8 = 2 bytes a row, 6 in all; a P3 picture of 4 x 2 needs 2 * 8 * 3 = 48.
    const std::int64_t pixels = h.width * h.height;
    switch (h.form) {
    case '1':
        return pixels;
    case '4':
        return (h.width + 7) / 8 * h.height;
    case '2':
    case '3':
        return 2 * pixels * h.depth;
    default:
        return pixels * h.depth * (h.maxval > 255 ? 2 : 1);
    }
}

// Checked before anything is allocated, so a short file that claims a huge size costs no memory. A
// negative count from the stream passes, and the sample readers then find any shortage themselves.
bool sourceHolds(PAM_IO& in, const Header& h)
{
    const std::int64_t left = in.available();
    return left < 0 || left >= leastRasterBytes(h);
}

bool readTextSamples(PAM_IO& in, unsigned char* out, std::size_t count, const unsigned char* scale,
                     std::int64_t maxval)
{
    char field[PAM_IO::kFieldSize];
    for (std::size_t i = 0; i < count; ++i) {
        if (in.raw_token(field) < 1)
            return false;
        const std::int64_t v = atoiSaturated(field);
        // The range test must come before the lookup, as scale has just maxval + 1 entries.
        if (v < 0 || v > maxval)
            return false;
        out[i] = scale[v];
    }
    return true;
}

// Works in place: `out` first receives the raw samples, then each is replaced by its scaled value.
bool readByteSamples(PAM_IO& in, unsigned char* out, std::size_t count, const unsigned char* scale,
                     std::int64_t maxval)
{
    // one read of the whole block; at most 4096 x 4096 x 4 bytes, within an int
    if (in.read(out, static_cast<int>(count)) != static_cast<int>(count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (out[i] > maxval)
            return false;
        out[i] = scale[out[i]];
    }
    return true;
}

bool readWordSamples(PAM_IO& in, unsigned char* out, std::size_t count, const unsigned char* scale,
                     std::int64_t maxval)
{
    // Two bytes shrink to one, so the raw data can't be read straight into `out`. The even chunk
    // size, 4096 samples, never splits a sample.
    unsigned char chunk[8192];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(count - done, sizeof chunk / 2);
        if (in.read(chunk, static_cast<int>(2 * n)) != static_cast<int>(2 * n))
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            // The high byte comes first: 0x01 0x00 is 256.
            const unsigned v = unsigned(chunk[2 * i]) << 8 | chunk[2 * i + 1];
            if (v > maxval)
                return false;
            out[done + i] = scale[v];
        }
        done += n;
    }
    return true;
}

// P2, P3, P5, P6, P7 from the header on into `image`.
bool decodePam(PixelBuffer& image, PAM_IO& in, const Header& magic, PamHeaderEnd end)
{
    Header h = magic;
    if (!(h.form == '7' ? readPamHeader(in, end, h) : readFieldHeader(in, h)))
        return false;
    if (!validSize(h) || !sourceHolds(in, h))
        return false;
    // One division per possible value instead of one per sample. Results round down: with maxval
    // 15, sample 7 becomes 7 * 255 / 15 = 119; maxval 255 maps each value to itself.
    std::vector<unsigned char> scale(std::size_t(h.maxval) + 1);
    for (std::int64_t v = 0; v <= h.maxval; ++v)
        scale[std::size_t(v)] = static_cast<unsigned char>(v * 255 / h.maxval);
    image = PixelBuffer(unsigned(h.width), unsigned(h.height), unsigned(h.depth), 0);
    const std::size_t count = std::size_t(h.width * h.height * h.depth);
    // The sample readers write `count` bytes unchecked, so the buffer must have exactly that size.
    if (image.data.size() != count)
        return false;
    bool ok;
    if (h.form == '2' || h.form == '3')
        ok = readTextSamples(in, image.data.data(), count, scale.data(), h.maxval);
    else if (h.maxval <= 255)
        ok = readByteSamples(in, image.data.data(), count, scale.data(), h.maxval);
    else
        ok = readWordSamples(in, image.data.data(), count, scale.data(), h.maxval);
    // at least one byte (for text forms the white space after the last sample) must follow
    return ok && !in.eof();
}

// P1, P4 from the header on into `bitmap`.
bool decodePbm(MonoBitmap& bitmap, PAM_IO& in, const Header& magic)
{
    Header h = magic;
    if (!readFieldHeader(in, h) || !validSize(h) || !sourceHolds(in, h))
        return false;
    bitmap.create(int(h.width), int(h.height));
    // create falls back to an empty bitmap when it can't hold the size, which shows up here as a
    // mismatch.
    if (bitmap.width != h.width || bitmap.height != h.height)
        return false;
    // P4 rows have the same layout as MonoBitmap, so they are read directly. For width 10 the
    // second byte has 6 padding bits, and the mask 0xC0 keeps its two pixels.
    if (h.form == '4') {
        const int size = static_cast<int>(bitmap.bits.size());
        if (in.read(bitmap.bits.data(), size) != size)
            return false;
        // padding bits carry nothing
        if (const int extra = bitmap.bytesPerRow * 8 - bitmap.width)
            for (int y = 0; y < bitmap.height; ++y)
                bitmap.row(y)[bitmap.bytesPerRow - 1] &= static_cast<unsigned char>(0xFF << extra);
    } else {
        // Pixels are taken a character at a time, so "0110" is four pixels. The bitmap starts
        // clear, so just '1' needs writing. The break leaves the current row only; the eof test
        // ends the outer loop.
        for (int y = 0; y < bitmap.height && !in.eof(); ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                const int c = in.getc_nonspace();
                if (c == -1)
                    break;
                if (c == '1')
                    bitmap.setPixelUnchecked(x, y, 1);
            }
    }
    return !in.eof();
}

// Bytes per pixel select the meaning: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Forms without alpha
// become opaque.
void expandPixels(const PixelBuffer& from, matrix<RGBA>& to)
{
    to = matrix<RGBA>(from.width, from.height);
    const unsigned char* p = from.data.data();
    RGBA* q = to.data();
    const std::size_t n = std::size_t(from.width) * from.height;
    for (std::size_t i = 0; i < n; ++i, p += from.bytesPerPixel) {
        switch (from.bytesPerPixel) {
        case 1:
            q[i] = RGBA{p[0], p[0], p[0], 255};
            break;
        case 2:
            q[i] = RGBA{p[0], p[0], p[0], p[1]};
            break;
        case 3:
            q[i] = RGBA{p[0], p[1], p[2], 255};
            break;
        default:
            q[i] = RGBA{p[0], p[1], p[2], p[3]};
        }
    }
}

// Set bits become opaque black, clear bits opaque white.
void expandBitmap(const MonoBitmap& from, matrix<RGBA>& to)
{
    to = matrix<RGBA>(unsigned(from.width), unsigned(from.height));
    const RGBA ink{0, 0, 0, 255};
    const RGBA paper{255, 255, 255, 255};
    for (int y = 0; y < from.height; ++y) {
        RGBA* row = to.data() + std::size_t(y) * unsigned(from.width);
        for (int x = 0; x < from.width; ++x)
            row[x] = from.getPixel(x, y) ? ink : paper;
    }
}

} // namespace

bool readPAM(PixelBuffer& image, PAM_IO& in)
{
    bool ok = false;
    try {
        Header h;
        h.form = readMagic(in);
        // The test for 0 is needed because strchr also finds the string's terminator, so a failed
        // magic would otherwise count as a match.
        if (h.form && std::strchr("23567", h.form))
            ok = decodePam(image, in, h, PamHeaderEnd::FirstBlankLine);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Samples may already have been stored when decoding fails, so the partial picture is dropped.
    if (!ok)
        image = PixelBuffer();
    return ok;
}

bool readPBM(MonoBitmap& bitmap, PAM_IO& in)
{
    bool ok = false;
    try {
        Header h;
        h.form = readMagic(in);
        if (h.form == '1' || h.form == '4')
            ok = decodePbm(bitmap, in, h);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        bitmap = MonoBitmap();
    return ok;
}

bool readPNM(matrix<RGBA>& image, PAM_IO& in)
{
    image.clear();
    bool ok = false;
    try {
        Header h;
        h.form = readMagic(in);
        if (h.form == '1' || h.form == '4') {
            MonoBitmap bitmap;
            ok = decodePbm(bitmap, in, h);
            if (ok)
                expandBitmap(bitmap, image);
        } else if (h.form && std::strchr("23567", h.form)) {
            // Decoded into a temporary first, so both copies of the picture exist during the
            // expansion.
            PixelBuffer pixels;
            ok = decodePam(pixels, in, h, PamHeaderEnd::EndhdrOnly);
            if (ok)
                expandPixels(pixels, image);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        image.clear();
    return ok;
}

// Reverses the bits of each byte, keeping byte order and row length, by swapping nibbles, then
// pairs, then single bits: 0xB0 becomes 0x0B, 0x0E and finally 0x0D. The leftmost pixel thus moves
// from bit 7 to bit 0.
std::vector<unsigned char> lsbFirstRows(const MonoBitmap& bitmap)
{
    std::vector<unsigned char> rows(bitmap.bits.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        unsigned char b = bitmap.bits[i];
        b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
        b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
        b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
        rows[i] = b;
    }
    return rows;
}

} // namespace qorhtml
