#include "common/image/jpeg_pixels.h"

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
// values and pointers, so the jump skips no destructor; the pixel buffer is sized between
// the steps, outside every jump region, and released by its owner alone.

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
// follows, with the library's (silent) warning that the data ended early.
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

// Decodes every row into `pixels` (output width x height x components bytes).
bool readRows(Decoder* d, unsigned char* pixels)
{
    if (setjmp(d->jump))
        return false;
    jpeg_start_decompress(&d->cinfo);
    const std::size_t stride = std::size_t(d->cinfo.output_width) * unsigned(d->cinfo.output_components);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(d->cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

bool decode(PixelBuffer& image, std::FILE* file, const unsigned char* data, std::size_t size)
{
    Decoder* d = new (std::nothrow) Decoder();
    if (!d)
        return false;
    d->cinfo.err = jpeg_std_error(&d->error);
    d->error.error_exit = jumpBack;
    d->error.output_message = printNothing;
    bool ok = readHeader(d, file, data, size);
    if (ok) {
        try {
            image = PixelBuffer(d->cinfo.output_width, d->cinfo.output_height,
                                unsigned(d->cinfo.output_components), 0);
        } catch (const std::bad_alloc&) {
            image = PixelBuffer();
        }
        ok = image.width == d->cinfo.output_width && image.height == d->cinfo.output_height;
    }
    if (ok)
        ok = readRows(d, image.data.data());
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    if (!ok)
        image = PixelBuffer();
    return ok;
}

} // namespace

bool readJPEGPixels(PixelBuffer& image, const std::string& path)
{
    image = PixelBuffer();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = decode(image, file, nullptr, 0);
    std::fclose(file);
    return ok;
}

bool readJPEGPixels(PixelBuffer& image, const void* data, std::size_t size)
{
    image = PixelBuffer();
    if (!data || size == 0)
        return false;
    return decode(image, nullptr, static_cast<const unsigned char*>(data), size);
}

} // namespace qorhtml
