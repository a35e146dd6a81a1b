// Prints small HTML receipts with pictures in data URLs through the print driver onto a printer
// that counts what it gets. Checks every band's size and the clear bits past the row's width, and
// that a job leaves no band, clip or paint mask behind.
//
// Input: byte 0 the options (bit 0 landscape, bit 1 zoom 1.5, bit 2 a 381-dot printer, bit 3
// bands of 24 rows, bit 4 a form feed of 16 rows, bits 5-7 the picture type); then the HTML up to
// the first zero byte, in which every "$P" becomes a data URL of the bytes after the zero byte.
#include "common/base/base64.h"
#include "common/image/mono_bitmap.h"
#include "prt/htmlprint.h"
#include "prt/raw_printer.h"
#include "small_quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kTypes[] = {"x-portable-bitmap",
                              "x-portable-graymap",
                              "x-portable-arbitrarymap",
                              "gif",
                              "png",
                              "bmp",
                              "jpeg",
                              "webp"};

// Long receipts are cut short by the printer, as a real one may: the job then ends early.
constexpr int kMaxBands = 64;

class CountingPrinter : public qorprt::RawPrinter {
public:
    CountingPrinter(int dots, int rows, int feed) : dots_(dots), rows_(rows), feed_(feed) {}

    int type() const override { return 0; }
    qorprt::PrinterStatus status() override { return {}; }
    int width() const override { return dots_; }
    int band_height() const override { return rows_; }
    int formfeed_rows() const override { return feed_; }
    int print_rows(const unsigned char* rows, int n) override
    {
        if (!rows || n <= 0 || n > 4096)
            std::abort();
        const int stride = (dots_ + 7) / 8;
        const unsigned padding = dots_ % 8 ? 0xFFu >> (dots_ % 8) : 0;
        for (int y = 0; y < n; ++y)
            if (rows[size_t(y) * stride + stride - 1] & padding)
                std::abort(); // a dot past the row's width
        return ++bands_ >= kMaxBands ? 1 : 0;
    }
    int feed(int n) override { return n == feed_ ? 0 : (std::abort(), 0); }
    int finish() override { return 0; }
    void flush() override {}
    int command(int) override { return 0; }
    int contrast() const override { return 128; }

private:
    int dots_, rows_, feed_;
    int bands_ = 0;
};

std::string base64(const uint8_t* data, size_t size)
{
    std::string text(4 * (size + 2) / 3 + 1, '\0');
    const int n = qorhtml::base64Encode(data, int(size), &text[0], int(text.size()));
    text.resize(n < 0 ? 0 : size_t(n));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // the installed DejaVu faces only, found once
    setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const uint8_t options = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t zero = rest.find('\0');
    std::string html = rest.substr(0, zero);
    if (zero != std::string::npos) {
        const std::string url = std::string("data:image/") + kTypes[options >> 5] + ";base64," +
                                base64(data + 2 + zero, size - 2 - zero);
        for (size_t at = html.find("$P"); at != std::string::npos; at = html.find("$P", at + url.size()))
            html.replace(at, 2, url);
    }

    CountingPrinter printer(options & 4 ? 381 : 384, options & 8 ? 24 : 512, options & 16 ? 16 : 0);
    qorprt::HtmlPrint renderer;
    renderer.zoom = options & 2 ? 1.5f : 1.0f;
    renderer.default_font = "dejavu sans";
    renderer.print(&printer, html, ".", true, options & 1);
    if (renderer.canvas().band() || !renderer.canvas().clips().empty() ||
        renderer.canvas().paint_mask_depth() != 0 || renderer.printer())
        std::abort();
    // a second job on the same renderer: the caches carry over, the document does not
    renderer.print(&printer, html, ".", true, false);
    return 0;
}
