#include "common/image/jpeg_reader.h"

#include "common/image/image_limits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which jumps back to the
// setjmp of the function running the library. Those functions hold only plain
// pointers and values, so the jump skips no destructor; the image belongs to the caller.

namespace qorhtml {

namespace {

// More scans than any encoder writes; a crafted progressive file with thousands
// of tiny scans would otherwise cost time out of proportion to its pixels.
constexpr int kMaxScans = 500;
// Working memory the library may take for one image.
constexpr long kMaxLibraryMemory = 512L << 20;

// The standard error manager with the jump buffer right behind it.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void exitByJump(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void outputNothing(j_common_ptr) {}

void limitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans)
            ERREXIT1(cinfo, JERR_NOT_COMPILED, d->input_scan_number);
    }
}

// A memory source. When the data runs out before the image ends (a photo cut short is a common
// defect) it warns and supplies an end-of-image marker, so that the library completes the picture
// as it does for a cut file: the rows that came, the rest filled in by the decoder.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

boolean fillInput(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    const size_t skip = std::min(size_t(count), src->bytes_in_buffer);
    src->next_input_byte += skip;
    src->bytes_in_buffer -= skip;
}

void memorySource(j_decompress_ptr cinfo, const unsigned char* data, size_t length)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = initSource;
    src->fill_input_buffer = fillInput;
    src->skip_input_data = skipInput;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = termSource;
    src->next_input_byte = data;
    src->bytes_in_buffer = length;
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
};

// Creates the decompressor, reads the header and checks the size; on false the
// caller destroys the decompressor.
bool readHeader(Decoder* d, std::FILE* file, const unsigned char* data, size_t length, unsigned* width,
                unsigned* height)
{
    if (setjmp(d->error.jump))
        return false;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    d->progress.progress_monitor = limitScans;
    d->cinfo.progress = &d->progress;
    if (file)
        jpeg_stdio_src(&d->cinfo, file);
    else
        memorySource(&d->cinfo, data, length);
    jpeg_read_header(&d->cinfo, TRUE);
    if (d->cinfo.image_width == 0 || d->cinfo.image_height == 0 ||
        uint64_t(d->cinfo.image_width) * d->cinfo.image_height > uint64_t(kMaxImagePixels))
        return false;
    d->cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d->cinfo);
    if (d->cinfo.output_components != 3)
        return false;
    *width = d->cinfo.output_width;
    *height = d->cinfo.output_height;
    return true;
}

// Decodes the rows into `pixels` (width x height RGBA, already sized).
bool readRows(Decoder* d, RGBA* pixels)
{
    if (setjmp(d->error.jump))
        return false;
    jpeg_start_decompress(&d->cinfo);
    const JDIMENSION width = d->cinfo.output_width;
    JSAMPARRAY sample =
        (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE, width * 3, 1);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        RGBA* row = pixels + size_t(d->cinfo.output_scanline) * width;
        if (jpeg_read_scanlines(&d->cinfo, sample, 1) != 1)
            return false;
        const JSAMPLE* in = sample[0];
        for (JDIMENSION x = 0; x < width; ++x)
            row[x] = RGBA{in[3 * x], in[3 * x + 1], in[3 * x + 2], 255};
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

bool decodeJPEG(matrix<RGBA>& image, std::FILE* file, const unsigned char* data, size_t length)
{
    Decoder* d = new (std::nothrow) Decoder();
    if (!d)
        return false;
    d->cinfo.err = jpeg_std_error(&d->error.base);
    d->error.base.error_exit = exitByJump;
    d->error.base.output_message = outputNothing;
    unsigned width = 0, height = 0;
    bool ok = readHeader(d, file, data, length, &width, &height);
    if (ok) {
        try {
            image.resize(width, height, RGBA{});
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok)
        ok = readRows(d, image.data());
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return ok;
}

} // namespace

bool readJPEG(matrix<RGBA>& image, const std::string& path)
{
    image.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = decodeJPEG(image, file, nullptr, 0);
    std::fclose(file);
    return ok;
}

bool readJPEG(matrix<RGBA>& image, const void* data, int32_t length)
{
    image.clear();
    if (!data || length <= 0)
        return false;
    return decodeJPEG(image, nullptr, static_cast<const unsigned char*>(data), size_t(length));
}

} // namespace qorhtml
