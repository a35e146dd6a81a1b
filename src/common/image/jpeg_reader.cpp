#include "common/image/jpeg_reader.h"

#include "common/image/image_limits.h"
#include "common/image/pixel_buffer.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports a fatal error through error_exit, which jumps back to the setjmp of the
// step that called the library. Each step below is a C-style function holding only plain
// values and pointers, so the jump skips no destructor; the picture is sized between the
// steps, outside every jump region, and released by its owner alone.

namespace qorhtml {

namespace {

// More scans than any encoder writes; a crafted progressive file with thousands of tiny
// scans would otherwise cost time out of proportion to its pixels.
constexpr int kMaxScans = 500;
// Working memory the library may take for one picture.
constexpr long kMaxLibraryMemory = 512L << 20;

// The end-of-image marker that ends data which stops early.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct Decoder {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    std::jmp_buf jump;
    jpeg_progress_mgr progress;
};

Decoder* decoderOf(j_common_ptr cinfo)
{
    return reinterpret_cast<Decoder*>(reinterpret_cast<char*>(cinfo) - offsetof(Decoder, cinfo));
}

void jumpBack(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(decoderOf(cinfo)->jump, 1);
}

void printNothing(j_common_ptr) {}

void limitScans(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
        ERREXIT1(cinfo, JERR_NOT_COMPILED, d->input_scan_number);
}

// The memory source: the whole block at once; when it is used up the end-of-image marker
// follows, with the library's (silent) warning that the data ended early, so that a photo cut
// short completes as a cut file does: the rows that came, the rest filled in by the decoder.
void sourceNoop(j_decompress_ptr) {}

boolean sourceFill(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    const std::size_t n =
        std::size_t(count) < src->bytes_in_buffer ? std::size_t(count) : src->bytes_in_buffer;
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

void memorySource(j_decompress_ptr cinfo, const unsigned char* data, std::size_t size)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = sourceNoop;
    src->fill_input_buffer = sourceFill;
    src->skip_input_data = sourceSkip;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = sourceNoop;
    src->next_input_byte = data;
    src->bytes_in_buffer = size;
}

// Reads the header and fixes the output format; false for a picture that is not grey or
// convertible to RGB, or whose size passes the bound. The caller destroys the decompressor.
bool readHeader(Decoder* d, std::FILE* file, const unsigned char* data, std::size_t size)
{
    if (setjmp(d->jump))
        return false;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    d->progress.progress_monitor = limitScans;
    d->cinfo.progress = &d->progress;
    if (file)
        jpeg_stdio_src(&d->cinfo, file);
    else
        memorySource(&d->cinfo, data, size);
    jpeg_read_header(&d->cinfo, TRUE);
    const J_COLOR_SPACE space = d->cinfo.jpeg_color_space;
    // the library converts four-component pictures to nothing but CMYK
    if (space == JCS_CMYK || space == JCS_YCCK || d->cinfo.num_components > 3)
        return false;
    if (space != JCS_GRAYSCALE)
        d->cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d->cinfo);
    const std::uint64_t pixels = std::uint64_t(d->cinfo.output_width) * d->cinfo.output_height;
    const int depth = d->cinfo.output_components;
    return pixels >= 1 && pixels <= std::uint64_t(kMaxImagePixels) && (depth == 1 || depth == 3);
}

// Decodes every row: straight into `pixels` (output width x components bytes a row) when given,
// else through a one-row buffer into the opaque RGBA rows of `cells`.
bool readRows(Decoder* d, unsigned char* pixels, RGBA* cells)
{
    if (setjmp(d->jump))
        return false;
    jpeg_start_decompress(&d->cinfo);
    const JDIMENSION width = d->cinfo.output_width;
    const unsigned components = unsigned(d->cinfo.output_components);
    const std::size_t stride = std::size_t(width) * components;
    JSAMPARRAY sample = pixels ? nullptr
                               : (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo),
                                                               JPOOL_IMAGE, JDIMENSION(stride), 1);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        const std::size_t y = d->cinfo.output_scanline;
        JSAMPROW row = pixels ? pixels + y * stride : sample[0];
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1)
            return false;
        if (!pixels)
            PixelBuffer::convertRow(reinterpret_cast<unsigned char*>(cells + y * width), 4, row, components,
                                    width);
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

// Sizes the picture for the decoder's output, every byte 0; false when the memory is not there.
bool allocate(PixelBuffer& image, const jpeg_decompress_struct& cinfo)
{
    try {
        image = PixelBuffer(cinfo.output_width, cinfo.output_height, unsigned(cinfo.output_components), 0);
    } catch (const std::bad_alloc&) {
        image = PixelBuffer();
    }
    return image.width == cinfo.output_width && image.height == cinfo.output_height;
}

bool allocate(matrix<RGBA>& image, const jpeg_decompress_struct& cinfo)
{
    static_assert(sizeof(RGBA) == 4, "RGBA cells are filled as four bytes");
    try {
        image.resize(cinfo.output_width, cinfo.output_height, RGBA{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

unsigned char* pixelsOf(PixelBuffer& image)
{
    return image.data.data();
}

unsigned char* pixelsOf(matrix<RGBA>&)
{
    return nullptr;
}

RGBA* cellsOf(PixelBuffer&)
{
    return nullptr;
}

RGBA* cellsOf(matrix<RGBA>& image)
{
    return image.data();
}

// Decodes from the file, or else from the memory block, into a PixelBuffer or an RGBA matrix;
// the picture is empty on failure.
template <typename Image>
bool decode(Image& image, std::FILE* file, const unsigned char* data, std::size_t size)
{
    Decoder* d = new (std::nothrow) Decoder();
    if (!d)
        return false;
    d->cinfo.err = jpeg_std_error(&d->error);
    d->error.error_exit = jumpBack;
    d->error.output_message = printNothing;
    const bool ok = readHeader(d, file, data, size) && allocate(image, d->cinfo) &&
                    readRows(d, pixelsOf(image), cellsOf(image));
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    if (!ok)
        image = Image();
    return ok;
}

template <typename Image> bool decodeFile(Image& image, const std::string& path)
{
    image = Image();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = decode(image, file, nullptr, 0);
    std::fclose(file);
    return ok;
}

} // namespace

bool readJPEG(matrix<RGBA>& image, const std::string& path)
{
    return decodeFile(image, path);
}

bool readJPEG(matrix<RGBA>& image, const void* data, int32_t length)
{
    image.clear();
    if (!data || length <= 0)
        return false;
    return decode(image, nullptr, static_cast<const unsigned char*>(data), std::size_t(length));
}

bool readJPEGPixels(PixelBuffer& image, const std::string& path)
{
    return decodeFile(image, path);
}

bool readJPEGPixels(PixelBuffer& image, const void* data, std::size_t size)
{
    image = PixelBuffer();
    if (!data || size == 0)
        return false;
    return decode(image, nullptr, static_cast<const unsigned char*>(data), size);
}

} // namespace qorhtml
