/*
 * Decodes BMP data from a file or a memory range into an RGBA matrix. Both readBMP overloads wrap
 * their source in an IO and hand it to decodeBMP, which consumes it strictly forward: header,
 * colour masks, palette, the gap before the pixel data, then the pixels. Nothing can be read
 * twice, so each step must take exactly its own bytes. Run-length images go to decodeRLE, the
 * others are read one padded row at a time. A failed read makes the result false, and the image
 * may then hold the rows decoded so far.
 */
#include "common/image/bmp_reader.h"

#include "common/image/image_limits.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace qorhtml {

namespace {

// A byte source (and sink) for the decoder. Instances live on the stack of the
// reader that makes them, so nothing deletes one through this base.
class IO {
public:
    // True when exactly `count` bytes were delivered.
    virtual bool read(void* destination, int32_t count) = 0;
    // True when all `count` bytes were written.
    virtual bool write(const void* source, int32_t count) = 0;

    // Little-endian values; the value is stored only when the read succeeds.
    bool readLE32(uint32_t& value)
    {
        unsigned char b[4];
        if (!read(b, 4))
            return false;
        // The bytes are widened before their shifts; as a plain int, a top byte of 0x80 or more
        // would run into the sign bit.
        value = b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool readLE32(int32_t& value)
    {
        uint32_t u = 0;
        if (!readLE32(u))
            return false;
        value = static_cast<int32_t>(u);
        return true;
    }
    bool readLE16(uint32_t& value)
    {
        unsigned char b[2];
        if (!read(b, 2))
            return false;
        value = b[0] | uint32_t(b[1]) << 8;
        return true;
    }
    // Reads and drops `count` bytes.
    bool skip(int64_t count)
    {
        unsigned char buffer[4096];
        // A count of zero or less reads nothing and succeeds, so the caller has to reject a
        // negative count itself.
        while (count > 0) {
            const int32_t n = count > int64_t(sizeof buffer) ? int32_t(sizeof buffer) : int32_t(count);
            if (!read(buffer, n))
                return false;
            count -= n;
        }
        return true;
    }

protected:
    ~IO() = default;
};

// A standard I/O stream that the caller opened and closes.
class FileIO final : public IO {
public:
    explicit FileIO(std::FILE* file) : file_(file) {}
    bool read(void* destination, int32_t count) override
    {
        // An empty request must succeed here, because fread with an item size of 0 returns 0.
        // Otherwise the request is one single item, so a short read counts as failure.
        if (count <= 0)
            return count == 0;
        return std::fread(destination, static_cast<size_t>(count), 1, file_) == 1;
    }
    bool write(const void* source, int32_t count) override
    {
        if (count <= 0)
            return count == 0;
        return std::fwrite(source, static_cast<size_t>(count), 1, file_) == 1;
    }

private:
    std::FILE* file_;
};

// A byte range in memory that the caller owns; reads only.
class MemReader final : public IO {
public:
    MemReader(const unsigned char* begin, const unsigned char* end) : position_(begin), end_(end) {}
    bool read(void* destination, int32_t count) override
    {
        // Compares with the bytes left instead of forming a pointer that could lie past the end; a
        // failed read leaves position_ unchanged.
        if (count < 0 || end_ - position_ < count)
            return false;
        if (count > 0)
            std::memcpy(destination, position_, static_cast<size_t>(count));
        position_ += count;
        return true;
    }
    bool write(const void*, int32_t) override { return false; }

private:
    const unsigned char* position_;
    const unsigned char* end_;
};

// Index of the highest set bit, -1 for 0.
int topBit(uint32_t m)
{
    // The first non-zero group of four bits from the top decides: for 0x03E0 that is the 3 at
    // shift 8, giving 8 + 1 = 9.
    static const signed char kTop[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t nibble = (m >> shift) & 15;
        if (nibble)
            return shift + kTop[nibble];
    }
    return -1;
}

// One channel of a bit-field pixel. A zero mask gives no shift at all: the
// channel reads as `empty` (0 for colours, 255 for alpha).
struct Field {
    uint32_t mask = 0;
    int top = -1;
    int width = 0;
    unsigned char empty = 0;

    Field() = default;
    Field(uint32_t m, unsigned char emptyValue) : mask(m), empty(emptyValue)
    {
        // (m - 1) ^ m keeps the lowest set bit and fills all bits below it. For 0x03E0 this is
        // 0x003F with top bit 5, so the width is 9 - 5 + 1 = 5.
        top = topBit(m);
        if (m)
            width = top - topBit((m - 1) ^ m) + 1; // lowest to highest set bit
    }
    // 16-bit pixels: the field's top bit moves to bit 15 and its top bits repeat below it.
    unsigned char from16(uint32_t v) const
    {
        if (!mask)
            return empty;
        // Needs top <= 15, which decodeBMP ensures by refusing wider masks. With mask 0x03E0, a
        // full field shifts to 0xF800, and OR-ing in 0xF800 >> 5 gives 0xFFC0, so the result is
        // 255; without the repeat it would stop at 0xF8.
        const uint32_t t = (v & mask) << (15 - top);
        return static_cast<unsigned char>((t | t >> width) >> 8);
    }
    // 32-bit pixels: the field's top bit moves to bit 31; narrow fields are not widened.
    unsigned char from32(uint32_t v) const
    {
        if (!mask)
            return empty;
        return static_cast<unsigned char>(((v & mask) << (31 - top)) >> 24);
    }
};

// Fields that a shorter header lacks keep these zeros, and decodeBMP relies on them: compression 0
// reads plain rows, and coloursUsed 0 lets the depth decide the palette size.
struct Header {
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t planes = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha as the header gives them
};

// Each size fixes which fields readHeader takes: 16 ends after the bit depth, 40 adds compression
// and the palette count, 52 the colour masks, 56 the alpha mask.
bool acceptedHeaderSize(uint32_t size)
{
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || (size >= 108 && size <= 124);
}

// On success this has consumed the 14-byte file header and exactly h.size bytes, counting the size
// field itself. The gap computed in decodeBMP depends on that, so even ignored values must be
// read.
bool readHeader(IO& io, Header& h)
{
    unsigned char type[2];
    uint32_t ignored = 0;
    if (!io.read(type, 2) || !io.readLE32(ignored) || !io.readLE32(ignored) || !io.readLE32(h.dataOffset))
        return false;
    if (type[0] != 'B' || type[1] != 'M')
        return false;
    if (!io.readLE32(h.size) || h.size < 12 || !acceptedHeaderSize(h.size))
        return false;
    if (h.size == 12) {
        // core form: unsigned 16-bit sizes, always bottom-up
        uint32_t w = 0, hgt = 0;
        if (!io.readLE16(w) || !io.readLE16(hgt) || !io.readLE16(h.planes) || !io.readLE16(h.bitsPerPixel))
            return false;
        h.width = static_cast<int32_t>(w);
        h.height = static_cast<int32_t>(hgt);
        return true;
    }
    if (!io.readLE32(h.width) || !io.readLE32(h.height) || !io.readLE16(h.planes) ||
        !io.readLE16(h.bitsPerPixel))
        return false;
    if (h.size >= 40) {
        int32_t resolution = 0;
        if (!io.readLE32(h.compression) || !io.readLE32(ignored) || !io.readLE32(resolution) ||
            !io.readLE32(resolution) || !io.readLE32(h.coloursUsed) || !io.readLE32(ignored))
            return false;
    }
    if (h.size >= 52 && (!io.readLE32(h.masks[0]) || !io.readLE32(h.masks[1]) || !io.readLE32(h.masks[2])))
        return false;
    if (h.size >= 56 && !io.readLE32(h.masks[3]))
        return false;
    // colour space, end points and gamma, then up to 16 more bytes: all ignored
    if (h.size >= 108 && !io.skip(int64_t(h.size) - 56))
        return false;
    return true;
}

bool supportedDepth(uint32_t bitsPerPixel, uint32_t compression)
{
    switch (bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
        return true;
    case 24:
        return compression == 0;
    default:
        return false;
    }
}

// Entries are packed as 0x00RRGGBB by the palette loop in decodeBMP. An index beyond the entries
// read finds 0 and shows as opaque black.
RGBA paletteColour(uint32_t entry)
{
    return RGBA{static_cast<unsigned char>(entry >> 16), static_cast<unsigned char>(entry >> 8),
                static_cast<unsigned char>(entry), 255};
}

// Run-length streams (RLE8, or RLE4 when `nibbles`). Runs past the right edge are
// cut there; pixels the stream never writes stay transparent black.
bool decodeRLE(matrix<RGBA>& image, IO& io, const uint32_t* palette, bool nibbles, bool bottomUp,
               std::vector<unsigned char>& buffer)
{
    const int64_t width = image.width();
    const int64_t rows = image.height();
    int64_t step = 0; // rows done in the file's order
    int64_t x = 0;
    // Callers must check x < width first. After a full row x equals width, and further pixels are
    // dropped until an end of line or a delta moves it.
    const auto put = [&](unsigned index) {
        const unsigned y = static_cast<unsigned>(bottomUp ? rows - 1 - step : step);
        image.at(static_cast<unsigned>(x), y) = paletteColour(palette[index]);
        ++x;
    };
    unsigned char b[2];
    while (step < rows) {
        if (!io.read(b, 1))
            return false;
        const unsigned count = b[0];
        if (count) {
            if (!io.read(b + 1, 1))
                return false;
            const unsigned value = b[1];
            // In RLE4 the value holds two colours used in turn, high nibble first: count 5 with
            // value 0x12 writes 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count && x < width; ++i)
                put(nibbles ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (!io.read(b, 1))
            return false;
        const unsigned escape = b[0];
        if (escape == 0) { // end of line
            x = 0;
            ++step;
        } else if (escape == 1) { // end of bitmap
            return true;
        } else if (escape == 2) { // delta
            if (!io.read(b, 2))
                return false;
            // A delta past the right edge carries into later rows: from x = 8 in a row of 10,
            // moving 5 gives 13, so one extra row and x = 3. Limiting step to rows then ends the
            // loop.
            const int64_t moved = x + b[0];
            step += moved / width + b[1];
            x = moved % width;
            if (step > rows)
                step = rows;
        } else { // absolute run of `escape` pixels, padded to an even byte count
            // Five RLE8 pixels take 5 bytes, padded to 6; five RLE4 pixels take 3, padded to 4.
            // The run must fit the buffer of one padded row, and a longer one fails the whole
            // decode.
            const int64_t bytes = nibbles ? ((escape + 1) / 2 + 1) / 2 * 2 : (escape + 1) / 2 * 2;
            if (bytes > int64_t(buffer.size()))
                return false;
            if (!io.read(buffer.data(), static_cast<int32_t>(bytes)))
                return false;
            for (unsigned i = 0; i < escape && x < width; ++i)
                put(nibbles ? ((i & 1) ? buffer[i / 2] & 15 : buffer[i / 2] >> 4) : buffer[i]);
        }
    }
    return true;
}

bool decodeBMP(matrix<RGBA>& image, IO& io, bool* hasAlpha)
{
    image.clear();
    Header h;
    if (!readHeader(io, h))
        return false;
    // Widened before the negation, since the lowest int32_t has no positive counterpart. A
    // negative height marks rows stored top first.
    const int64_t absHeight = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
    if (h.width < 1 || h.height == 0 || h.planes != 1 || h.bitsPerPixel == 0 || h.width > kMaxImageSide ||
        absHeight > kMaxImageSide)
        return false;

    // Bytes between the header and the pixel data, reduced as masks and palette are read. An 8-bit
    // image with a 40-byte header and pixels at 1078 starts with 1024, and 256 entries of 4 bytes
    // bring it to 0.
    int64_t gap = int64_t(h.dataOffset) - 14 - int64_t(h.size);
    uint32_t masks[4] = {0, 0, 0, 0};
    const bool bitFields = h.compression == 3 || h.compression == 6;
    // Here the masks follow the header and count against the gap; larger headers contain them, so
    // they are already read.
    if (h.size == 40 && bitFields) {
        const int count = h.compression == 6 ? 4 : 3;
        for (int i = 0; i < count; ++i)
            if (!io.readLE32(masks[i]))
                return false;
        gap -= 4 * count;
    }
    if (h.size >= 52)
        for (int i = 0; i < 3; ++i)
            masks[i] = h.masks[i];
    if (h.size >= 56)
        masks[3] = h.masks[3];

    uint32_t palette[256] = {};
    uint32_t entries = 0;
    // A count above 256 is cut to the array's size, and the surplus entries are passed over with
    // the gap.
    if (h.coloursUsed)
        entries = h.coloursUsed < 256 ? h.coloursUsed : 256;
    else if (h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8)
        entries = 1u << h.bitsPerPixel;
    const int32_t entrySize = h.size == 12 ? 3 : 4;
    for (uint32_t i = 0; i < entries; ++i) {
        unsigned char e[4];
        if (!io.read(e, entrySize))
            return false;
        palette[i] = e[0] | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
    }
    gap -= int64_t(entries) * entrySize;
    // A negative gap puts the pixel data inside bytes already consumed, and the source cannot go
    // back.
    if (gap < 0 || !io.skip(gap))
        return false;

    // Refused before the image is sized: depths without a decoding, and 16-bit
    // masks with bits beyond the pixel (no shift can place them).
    if (!supportedDepth(h.bitsPerPixel, h.compression))
        return false;
    const bool ownMasks = bitFields && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32);
    if (ownMasks && h.bitsPerPixel == 16 && ((masks[0] | masks[1] | masks[2] | masks[3]) >> 16))
        return false;

    const unsigned width = static_cast<unsigned>(h.width);
    const unsigned height = static_cast<unsigned>(absHeight);
    image.resize(width, height, RGBA{});
    const bool bottomUp = h.height > 0;
    // Rows are padded to 32-bit units: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const size_t stride = (size_t(h.bitsPerPixel) * width + 31) / 32 * 4;
    std::vector<unsigned char> row(stride, 0);

    Field fields[4];
    if (h.bitsPerPixel == 16 || h.bitsPerPixel == 32) {
        static const uint32_t k16[4] = {0x7C00, 0x03E0, 0x001F, 0};
        static const uint32_t k32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
        // Without masks of their own, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8.
        // Their zero alpha mask makes Field return 255, so they come out opaque.
        const uint32_t* use = ownMasks ? masks : h.bitsPerPixel == 16 ? k16 : k32;
        for (int i = 0; i < 4; ++i)
            fields[i] = Field(use[i], i == 3 ? 255 : 0);
        if (hasAlpha)
            *hasAlpha = masks[3] != 0; // the file's alpha mask, even where the depth's defaults decode
    } else if (hasAlpha) {
        *hasAlpha = false;
    }

    if (h.bitsPerPixel == 8 && h.compression == 1)
        return decodeRLE(image, io, palette, false, bottomUp, row);
    if (h.bitsPerPixel == 4 && h.compression == 2)
        return decodeRLE(image, io, palette, true, bottomUp, row);

    for (unsigned step = 0; step < height; ++step) {
        if (!io.read(row.data(), static_cast<int32_t>(stride)))
            return false;
        // For bottom-up files the first stored row is the lowest: of 3 rows, step 0 fills row 2.
        RGBA* out = image.data() + size_t(bottomUp ? height - 1 - step : step) * width;
        const unsigned char* in = row.data();
        for (unsigned x = 0; x < width; ++x) {
            // Packed depths keep the leftmost pixel in the highest bits: at 1 bit, x = 10 takes
            // byte 1 shifted right by 5.
            switch (h.bitsPerPixel) {
            case 1:
                out[x] = paletteColour(palette[(in[x / 8] >> (7 - x % 8)) & 1]);
                break;
            case 2:
                out[x] = paletteColour(palette[(in[x / 4] >> ((3 - x % 4) * 2)) & 3]);
                break;
            case 4:
                out[x] = paletteColour(palette[(x & 1) ? in[x / 2] & 15 : in[x / 2] >> 4]);
                break;
            case 8:
                out[x] = paletteColour(palette[in[x]]);
                break;
            case 16: {
                const uint32_t v = in[2 * x] | uint32_t(in[2 * x + 1]) << 8;
                out[x] =
                    RGBA{fields[0].from16(v), fields[1].from16(v), fields[2].from16(v), fields[3].from16(v)};
                break;
            }
            case 24:
                out[x] = RGBA{in[3 * x + 2], in[3 * x + 1], in[3 * x], 255};
                break;
            case 32: {
                const unsigned char* p = in + 4 * x;
                const uint32_t v = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                out[x] =
                    RGBA{fields[0].from32(v), fields[1].from32(v), fields[2].from32(v), fields[3].from32(v)};
                break;
            }
            }
        }
    }
    return true;
}

} // namespace

bool readBMP(matrix<RGBA>& image, const std::string& path, bool* hasAlpha)
{
    image.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    // Caught here so that the file is still closed when the image or the row buffer cannot be
    // allocated.
    try {
        FileIO io(file);
        ok = decodeBMP(image, io, hasAlpha);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(file);
    return ok;
}

bool readBMP(matrix<RGBA>& image, const void* data, int32_t length, bool* hasAlpha)
{
    image.clear();
    // A zero length passes this test and fails at the first header read.
    if (!data || length < 0)
        return false;
    const auto* begin = static_cast<const unsigned char*>(data);
    try {
        MemReader io(begin, begin + length);
        return decodeBMP(image, io, hasAlpha);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace qorhtml
