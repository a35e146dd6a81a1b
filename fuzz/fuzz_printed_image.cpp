// Printed pictures from data URLs: the cache and decoder choice of load_image, the picture drawn
// by an HtmlImage at a size from the input, and a border image cut and drawn with values from
// the input, all into one 384-dot band. The decoders' memory forms have targets of their own
// (fuzz_netpbm, fuzz_gif, fuzz_png, ...); here the input mostly reaches them as a well-formed URL.
//
// Input: byte 0 picks the URL's prefix (and, with bit 7, takes the payload text as the URL
// itself); bytes 1 to 8 the drawn box (x, y, w, h as signed 16-bit numbers); then up to a line
// feed the border-image values "source|slice|width|outset|repeat"; the rest is the payload.
#include "common/base/base64.h"
#include "common/image/mono_bitmap.h"
#include "fuzz_image_input.h"
#include "prt/band_canvas.h"
#include "prt/border_image.h"
#include "prt/html_image.h"
#include "prt/printed_images.h"
#include "quiet_log.h"
#include "small_quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kPrefixes[] = {
    "data:image/gif;base64,",
    "data:image/bmp;base64,",
    "data:image/x-portable-bitmap;base64,",
    "data:image/x-portable-graymap;base64,",
    "data:image/x-portable-pixmap;base64,",
    "data:image/x-portable-arbitrarymap;base64,",
    "data:image/png;base64,",
    "data:image/jpeg;base64,",
    "data:image/webp;base64,",
    "data:image/;base64,",
};

int16_t word(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

std::string base64(const uint8_t* data, size_t size)
{
    std::string text(4 * (size + 2) / 3 + 1, '\0');
    const int n = qorhtml::base64Encode(data, int(size), &text[0], int(text.size()));
    text.resize(n < 0 ? 0 : size_t(n));
    return text;
}

std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '|')
            out.emplace_back();
        else
            out.back() += c;
    }
    out.resize(5);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the print renderer logs pictures it cannot load on the printer channel
    static const bool quiet = (quietLog(qorhtml::kLogChannelPrt), true);
    (void)quiet;
    if (size < 9 || size > qorfuzz::kMaxImageInput)
        return 0;
    const int x = word(data + 1), y = word(data + 3), w = word(data + 5), h = word(data + 7);
    const uint8_t* rest = data + 9;
    size_t left = size - 9;
    size_t line = 0;
    while (line < left && rest[line] != '\n')
        ++line;
    const std::vector<std::string> values = fields(std::string(reinterpret_cast<const char*>(rest), line));
    const uint8_t* payload = rest + (line < left ? line + 1 : line);
    const size_t payloadSize = left - (line < left ? line + 1 : line);
    const std::string url = (data[0] & 0x80)
                                ? std::string(reinterpret_cast<const char*>(payload), payloadSize)
                                : kPrefixes[data[0] % std::size(kPrefixes)] + base64(payload, payloadSize);

    qorhtml::MonoBitmap band(381, 64); // not a whole number of bytes: the padding bits are checked
    qorprt::BandCanvas canvas;
    canvas.set_band(&band);
    canvas.set_printer_width(384);
    canvas.push_clip(0, 0, band.width, band.height);
    qorprt::PrintedImages images;

    const qorprt::PicturePtr picture = images.load_image(url, "/nonexistent");
    if (picture && !qorfuzz::withinPixelLimit(*picture))
        std::abort();
    // a second use is answered from the cache, when the first was stored
    const bool stored = images.images.count("md5:" + qorprt::image_cache_key(url)) != 0;
    if (stored && images.load_image(url, "/elsewhere") != picture)
        std::abort();

    boost::shared_ptr<qorhtml::HtmlBackend::Image> image = images.create_image(url, "/nonexistent", canvas);
    if (bool(image) != bool(picture))
        std::abort();
    if (image) {
        image->set_size(x, y, w, h, 1.0f);
        image->draw();
        image->attach(-x, -y);
        image->draw();
    }

    const std::optional<std::string> source = qorprt::border_image_url(("url(" + values[0] + ")").c_str());
    if (picture && source) {
        qorprt::HtmlBorderImage border(canvas, nullptr);
        qorhtml::CSSValue slices[4];
        qorprt::parse_border_sides(values[1].c_str(), 1, slices);
        border.pieces = qorprt::cut_border_pieces(*picture, slices);
        for (const qorprt::PicturePtr& piece : border.pieces)
            if (piece && (piece->width() > picture->width() || piece->height() > picture->height()))
                std::abort();
        qorprt::parse_border_sides(values[2].c_str(), 3, border.widths);
        qorprt::parse_border_sides(values[3].c_str(), 3, border.outsets);
        qorprt::parse_border_repeat(values[4].c_str(), border.repeat_h, border.repeat_v);
        border.draw(x, y, w, h);
    }
    canvas.drop_band();
    // bits past the band's width stay clear
    if (band.width % 8)
        for (int r = 0; r < band.height; ++r)
            if (band.row(r)[band.bytesPerRow - 1] & (0xFF >> (band.width % 8)))
                std::abort();
    return 0;
}
