#include "common/image/png_io.h"

#include "common/image/image_limits.h"
#include "common/image/mono_bitmap.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// libpng reports errors by longjmp. Every function below that calls setjmp holds
// only plain pointers and values, so a jump out of the library skips no destructor;
// C++ objects (the image, the row tables, the output string) belong to their callers.

namespace qorhtml {

namespace {

// Ancillary chunks over this size are refused before libpng allocates them.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// The widest or tallest RGBA picture the writer makes.
constexpr unsigned kMaxPngSide = 16384;
static_assert(sizeof(RGBA) == 4, "RGBA pixels are written as four bytes");

// Chunks the readers never use: libpng skips them without storing them.
const png_byte kIgnoredChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 'p', 'H', 'Y', 's', '\0', 's', 'C', 'A', 'L', '\0', 's', 'P', 'L', 'T', '\0',
    's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0',
};

// A memory source: what it cannot deliver in full is an error, never made-up bytes.
struct MemSource {
    const unsigned char* position;
    size_t remaining;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<MemSource*>(png_get_io_ptr(png));
    if (length > source->remaining)
        png_error(png, "PNG data ends early");
    std::memcpy(out, source->position, length);
    source->position += length;
    source->remaining -= length;
}

// Reads the chunks up to the image data, checks the size and chooses the
// conversions that make every colour type come out as 8-bit RGBA.
bool readHeader(png_structp png, png_infop info, png_alloc_size_t dataBytes, png_uint_32* width,
                png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // no ancillary chunk may claim more than the data holds
    png_set_chunk_malloc_max(png, dataBytes < kMaxChunkBytes ? dataBytes : kMaxChunkBytes);
    png_set_chunk_cache_max(png, 128);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, int(sizeof kIgnoredChunks / 5));
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || uint64_t(w) * h > uint64_t(kMaxImagePixels))
        return false;

    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png); // a transparency chunk becomes an alpha channel
    png_color_8p significant = nullptr;
    if (png_get_sBIT(png, info, &significant) && significant)
        png_set_shift(png, significant);
    // images without alpha get an opaque fourth byte, so that rows land as RGBA
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != size_t(w) * 4)
        return false;
    *width = w;
    *height = h;
    return true;
}

bool readRows(png_structp png, png_infop end, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, end);
    return true;
}

// Shared by the file and memory forms once the source is installed.
bool decodePNG(matrix<RGBA>& image, png_structp png, png_infop info, png_infop end,
               png_alloc_size_t dataBytes)
{
    png_uint_32 width = 0, height = 0;
    if (!readHeader(png, info, dataBytes, &width, &height))
        return false;
    try {
        image.resize(width, height, RGBA{});
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(image.data() + size_t(y) * width);
        return readRows(png, end, rows.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool readRowsOneByOne(png_structp png, png_infop end, png_bytep row, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, end);
    return true;
}

// decodePNG without keeping the pixels: one row buffer for every row of every pass.
bool checkDecodes(png_structp png, png_infop info, png_infop end, png_alloc_size_t dataBytes)
{
    png_uint_32 width = 0, height = 0;
    if (!readHeader(png, info, dataBytes, &width, &height))
        return false;
    const int passes = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    try {
        std::vector<png_byte> row(size_t(width) * 4);
        return readRowsOneByOne(png, end, row.data(), height, passes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// An error handler that prints nothing; like libpng's own it ends with the jump back.
[[noreturn]] void jumpSilently(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warnNothing(png_structp, png_const_charp) {}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;

    // Messages go to standard error unless `silent`.
    bool create(bool silent = false)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silent ? jumpSilently : nullptr,
                                     silent ? warnNothing : nullptr);
        if (!png)
            return false;
        info = png_create_info_struct(png);
        end = png_create_info_struct(png);
        return info && end;
    }
    ~ReadStructs()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
    }
};

void writeToString(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        failed = true;
    }
    // the jump is taken outside the handler, so the exception is finished first
    if (failed)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// What a writer makes of its rows: depth, colour type and libpng's transform.
struct PngFormat {
    int depth;
    int colourType;
    int transforms;
};

// One-bit grey with ink (a set bit) black, 0, in the PNG.
constexpr PngFormat kMonoInk{1, PNG_COLOR_TYPE_GRAY, PNG_TRANSFORM_INVERT_MONO};
constexpr PngFormat kRgb8{8, PNG_COLOR_TYPE_RGB, PNG_TRANSFORM_IDENTITY};
constexpr PngFormat kRgba8{8, PNG_COLOR_TYPE_RGBA, PNG_TRANSFORM_IDENTITY};

bool writeRows(png_structp png, png_infop info, std::string* out, png_uint_32 width, png_uint_32 height,
               png_bytepp rows, const PngFormat& format)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, writeToString, flushNothing);
    png_set_IHDR(png, info, width, height, format.depth, format.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, format.transforms, nullptr);
    return true;
}

// Writes `height` rows of `stride` bytes from `pixels` as a PNG of the format.
bool writeImage(std::string& out, const unsigned char* pixels, size_t stride, png_uint_32 width,
                png_uint_32 height, const PngFormat& format)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info) {
        try {
            std::vector<png_bytep> rows(static_cast<size_t>(height));
            // libpng reads the rows only; its interface takes them as writable
            auto* bytes = const_cast<png_bytep>(pixels);
            for (size_t y = 0; y < rows.size(); ++y)
                rows[y] = bytes + y * stride;
            ok = writeRows(png, info, &out, width, height, rows.data(), format);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

// Runs `read` (decodePNG or checkDecodes with its output bound) over a file.
template <typename Read> bool readFile(const std::string& path, bool silent, Read read)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    unsigned char signature[8];
    long size = -1;
    if (std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0 &&
        std::fseek(file, 0, SEEK_END) == 0 && (size = std::ftell(file)) >= 8 &&
        std::fseek(file, 8, SEEK_SET) == 0) {
        ReadStructs s;
        if (s.create(silent)) {
            png_init_io(s.png, file);
            png_set_sig_bytes(s.png, 8);
            ok = read(s.png, s.info, s.end, png_alloc_size_t(size));
        }
    }
    std::fclose(file);
    return ok;
}

// The same over a memory block.
template <typename Read> bool readMemory(const void* data, uint32_t length, bool silent, Read read)
{
    if (!data || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    ReadStructs s;
    if (!s.create(silent))
        return false;
    MemSource source{static_cast<const unsigned char*>(data), length};
    png_set_read_fn(s.png, &source, readFromMemory);
    return read(s.png, s.info, s.end, length);
}

} // namespace

bool readPNG(matrix<RGBA>& image, const std::string& path)
{
    image.clear();
    return readFile(path, false, [&](png_structp png, png_infop info, png_infop end, png_alloc_size_t bytes) {
        return decodePNG(image, png, info, end, bytes);
    });
}

bool readPNG(matrix<RGBA>& image, const void* data, uint32_t length)
{
    image.clear();
    return readMemory(data, length, false,
                      [&](png_structp png, png_infop info, png_infop end, png_alloc_size_t bytes) {
                          return decodePNG(image, png, info, end, bytes);
                      });
}

bool checkPNG(const std::string& path)
{
    return readFile(path, true, checkDecodes);
}

bool checkPNG(const void* data, uint32_t length)
{
    return readMemory(data, length, true, checkDecodes);
}

bool writePNG(std::string& out, const MonoBitmap& bitmap)
{
    out.clear();
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.bytesPerRow != (bitmap.width + 7) / 8 ||
        bitmap.bits.size() < size_t(bitmap.bytesPerRow) * size_t(bitmap.height))
        return false;
    return writeImage(out, bitmap.bits.data(), size_t(bitmap.bytesPerRow), png_uint_32(bitmap.width),
                      png_uint_32(bitmap.height), kMonoInk);
}

bool writePNG(std::string& out, const matrix<RGBA>& image)
{
    out.clear();
    if (image.empty() || image.width() > kMaxPngSide || image.height() > kMaxPngSide)
        return false;
    // RGBA is four bytes red, green, blue, alpha
    return writeImage(out, reinterpret_cast<const unsigned char*>(image.data()), size_t(image.width()) * 4,
                      png_uint_32(image.width()), png_uint_32(image.height()), kRgba8);
}

bool writePNG(std::string& out, const unsigned char* rgb, unsigned width, unsigned height)
{
    out.clear();
    if (!rgb || width == 0 || height == 0)
        return false;
    return writeImage(out, rgb, size_t(width) * 3, width, height, kRgb8);
}

} // namespace qorhtml
