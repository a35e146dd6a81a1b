#include "prt/htmlprint.h"

#include "barcode/expand_barcodes.h"
#include "common/base/log.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/freetype_calls.h"
#include "prt/html_scroll_area.h"
#include "prt/raw_printer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace qorprt {

namespace {

// What print_rows gets for a band without bytes (a printer 0 dots wide): still a valid pointer.
const unsigned char kEmptyBand[1] = {0};

// A print job of a printer that is not the renderer's to judge: no printer at all.
constexpr int kNoPrinter = -21;
constexpr int kBusy = -8;

// Deeper subtrees than the engine builds are not measured.
constexpr int kMaxExtentDepth = 256;

int stateIndex(int state)
{
    return state < 0 || state >= qorhtml::CSS::kStateCount ? 0 : state;
}

int clampInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// A colour that leaves paper as it is: none (0) or opaque white.
bool blank(uint32_t color)
{
    return color == 0 || color == 0xFFFFFFFFu;
}

// Whether a block of a box kind puts anything on paper itself: a drawn border side in a colour,
// a background colour, or a background image.
bool printsBox(const qorhtml::HtmlBackend::Block& block, int state)
{
    const qorhtml::CSSBox& box = *block.box;
    for (int side = 0; side < 4; ++side)
        if (box.border_width(side) != 0 && !blank(box.border_color(side, state)))
            return true;
    return !blank(block.background_color[state]) || block.objects().bg_image[state];
}

struct Extent {
    int64_t right = 0;
    int64_t bottom = 0;
};

void raise(Extent& e, int64_t right, int64_t bottom)
{
    e.right = std::max(e.right, right);
    e.bottom = std::max(e.bottom, bottom);
}

void measure(const qorhtml::HtmlBackend::Block& block, int64_t x, int64_t y, int state, int depth, Extent& e)
{
    using Block = qorhtml::HtmlBackend::Block;
    // 1. hidden blocks put nothing on paper; a text run puts the pieces of its lines, which stand
    // where its siblings do
    if (block.type == Block::HIDDEN || depth > kMaxExtentDepth)
        return;
    if (block.type == Block::TEXT) {
        for (const Block::LinePiece& piece : block.pieces)
            raise(e, x + piece.x + piece.width, y + piece.y + piece.height);
        return;
    }
    // 2. the laid-out box with margins, without the zoom; a fixed block stands at the page's corner
    const int64_t left = (block.position == 3 ? 0 : x) + block.x;
    const int64_t top = (block.position == 3 ? 0 : y) + block.y;
    const int64_t right = left + block.width;
    const int64_t bottom = top + block.height;
    // 5. the children's origin, where the engine places them: the block's own corner (a child's
    // box already holds the margin, border and padding of its parent)
    const int64_t cx = left, cy = top;
    if (block.objects().scroll_area) {
        // 3. what shows of a scroll area's content, cut at its box; the area itself adds nothing
        Extent inner;
        for (const auto& child : block.children)
            measure(*child, cx, cy, state, depth + 1, inner);
        raise(e, std::min(inner.right, right), std::min(inner.bottom, bottom));
        return;
    }
    // 4. inline kinds always count; box kinds when they print something
    if (block.type < Block::HIDDEN || (block.box && printsBox(block, state)))
        raise(e, right, bottom);
    for (const auto& child : block.children)
        measure(*child, cx, cy, state, depth + 1, e);
}

} // namespace

HtmlPrint::HtmlPrint() : HtmlPrint(freetype_calls()) {}

HtmlPrint::HtmlPrint(const FreeTypeCalls& calls) : HtmlCore(1, 0), fonts_(calls) {}

HtmlPrint::~HtmlPrint()
{
    // the document's objects draw on the canvas and read the caches: hand them back first
    release_backend_objects();
}

int HtmlPrint::print(RawPrinter* printer, const std::string& html, const std::string& base, bool flag,
                     bool landscape)
{
    const qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelPrt);
    if (!printer)
        return kNoPrinter;
    // 1.-3. a busy printer or one that is not ready gets no further call
    if (printer->busy())
        return kBusy;
    landscape_ = landscape;
    feed_pending_ = false;
    const PrinterStatus status = printer->status();
    if (status.code != 0)
        return status.code;
    // 4. a new document: border images made for blocks of the old one go with it
    clear();
    images_.clear_border_images();
    base_dir = base;
    printer_ = printer;
    canvas_.set_printer_width(std::max(0, printer->width()));
    // 5. barcodes become Netpbm pictures
    std::string text = html;
    qorhtml::expand_barcodes(text, false);
    const int result = landscape ? print_landscape(text, base, flag) : print_portrait(text, base, flag);
    // 8. masks and clips left over were undone while their band lived
    canvas_.drop_band();
    canvas_.set_printer_width(0);
    printer->flush();
    const int finished = printer->finish();
    printer_ = nullptr;
    return finished != 0 ? finished : result;
}

int HtmlPrint::print_portrait(const std::string& text, const std::string& base, bool flag)
{
    const int dots = std::max(0, printer_->width());
    resize(dots, 0);
    load(text, base, flag);
    // a printer asking for bands of no rows gets bands of one
    const int band_rows = std::max(1, printer_->band_height());
    const int64_t total = std::llround(double(doc_height) * double(zoom));
    const int64_t height = std::clamp<int64_t>(total, 0, INT_MAX);
    if (height == 0)
        return 0;
    // one bitmap for the whole job, never taller than the receipt
    qorhtml::MonoBitmap band(dots, int(std::min<int64_t>(band_rows, height)));
    for (int64_t y = 0; y < height; y += band_rows) {
        band.fill(0);
        const int rows = int(std::min<int64_t>(band_rows, height - y));
        canvas_.set_band(&band);
        push_clip(0, 0, dots, rows);
        draw(0, clampInt(-y));
        pop_clip();
        const int r = print_band(band, rows);
        if (r != 0)
            return r;
    }
    // no form feed in portrait: there it is blank rows inside the bands
    return 0;
}

int HtmlPrint::print_landscape(const std::string& text, const std::string& base, bool flag)
{
    const int dots = std::max(0, printer_->width());
    // a page 10000 dots wide and one printed row high, turned on its side
    resize(10000, dots);
    load(text, base, flag);
    int right = 0, bottom = 0;
    content_extent(&root, 0, 0, &right, &bottom);
    int result = 0;
    int64_t remaining = right;
    while (remaining > 0) {
        const int band_rows = std::max(1, printer_->band_height());
        remaining -= band_rows;
        // the rightmost columns first; the last slice is what is left at the left edge
        const int slice = remaining >= 0 ? band_rows : int(remaining + band_rows);
        const int offset = remaining >= 0 ? clampInt(-remaining) : 0;
        qorhtml::MonoBitmap band(slice, dots);
        canvas_.set_band(&band);
        push_clip(0, 0, slice, dots);
        draw(offset, 0);
        pop_clip();
        canvas_.drop_band();
        // column c, row r goes to column r, row slice - 1 - c: a printed row is a document column
        band.rotateLeft();
        const int r = print_band(band, slice);
        if (r != 0) {
            result = r;
            break;
        }
    }
    // every form feed of the job together: one feed after the last slice
    if (feed_pending_)
        printer_->feed(printer_->formfeed_rows());
    return result;
}

int HtmlPrint::print_band(qorhtml::MonoBitmap& band, int rows)
{
    canvas_.drop_band();
    return printer_->print_rows(band.bits.empty() ? kEmptyBand : band.bits.data(), rows);
}

int HtmlPrint::form_feed()
{
    if (landscape_) {
        feed_pending_ = true;
        return 0;
    }
    return printer_ ? printer_->formfeed_rows() : 0;
}

void HtmlPrint::draw_block(Block* block)
{
    // A subtree outside the band is passed over by the engine's own test, which asks is_clipped
    // (the block's drawn position and extent against the top of the clip stack, as a test here
    // would) and still reaches the positioned blocks inside it: layout may have put those anywhere,
    // so skipping the subtree here would print them or not depending on the band height.
    HtmlCore::draw_block(block);
}

bool HtmlPrint::places_every_object() const
{
    return false;
}

void HtmlPrint::content_extent(Block* block, int x, int y, int* right, int* bottom)
{
    Extent e{*right, *bottom};
    measure(*block, x, y, stateIndex(state), 0, e);
    *right = clampInt(e.right);
    *bottom = clampInt(e.bottom);
}

void HtmlPrint::draw_rgba(int x, int y, const Picture& image)
{
    canvas_.draw_rgba(x, y, image);
}

boost::shared_ptr<qorhtml::HtmlBackend::Image> HtmlPrint::create_image(Block*, const std::string& src)
{
    return images_.create_image(src, base_dir, canvas_);
}

boost::shared_ptr<qorhtml::HtmlBackend::BGImage> HtmlPrint::create_bg_image(const std::string&)
{
    // background images are not printed; background colours are
    return nullptr;
}

boost::shared_ptr<qorhtml::HtmlBackend::BorderImage>
HtmlPrint::create_border_image(Block* block, DeclarationTable table, int state)
{
    return images_.create_border_image(block, table, state, base_dir, canvas_);
}

qorhtml::HtmlBackend::Video* HtmlPrint::create_video(const std::string&, const Attributes&)
{
    return nullptr;
}

void HtmlPrint::delete_video(Video* video)
{
    delete video;
}

qorhtml::HtmlBackend::ScrollArea* HtmlPrint::create_scroll_area(Block*, int mode, const std::string&)
{
    return new HtmlScrollArea(*this, mode);
}

void HtmlPrint::delete_scroll_area(ScrollArea* area)
{
    delete area;
}

qorhtml::HtmlBackend::Input* HtmlPrint::create_input(Block*, int, const InheritedStyle&, const Attributes&,
                                                     DeclarationTable)
{
    // form controls are not printed
    return nullptr;
}

void HtmlPrint::delete_input(Input* input)
{
    delete input;
}

void HtmlPrint::set_color(uint32_t color)
{
    canvas_.set_color(color);
}

void HtmlPrint::set_font(const FontStyle& font)
{
    // every font change sets the drawing colour too
    canvas_.set_color(font.color[stateIndex(state)]);
    fonts_.select(font.family, font.size, font.flags, default_font);
}

void HtmlPrint::push_clip(int x, int y, int w, int h)
{
    canvas_.push_clip(x, y, w, h);
}

void HtmlPrint::pop_clip()
{
    canvas_.pop_clip();
}

bool HtmlPrint::is_clipped(int x, int y, int w, int h)
{
    return canvas_.is_clipped(x, y, w, h);
}

bool HtmlPrint::clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch)
{
    return canvas_.clip_box(x, y, w, h, cx, cy, cw, ch);
}

void HtmlPrint::draw_line(int x1, int y1, int x2, int y2)
{
    canvas_.draw_line(x1, y1, x2, y2);
}

void HtmlPrint::draw_text(const char* text, int x, int y)
{
    if (text)
        canvas_.draw_text(fonts_.renderer(), text, x, y);
}

void HtmlPrint::draw_text(const char* text, int length, int x, int y)
{
    if (text && length > 0)
        canvas_.draw_text(fonts_.renderer(), std::string(text, std::size_t(length)), x, y);
}

void HtmlPrint::fill_rect(int x, int y, int w, int h)
{
    canvas_.fill_rect(x, y, w, h);
}

void HtmlPrint::fill_rect(int x, int y, int w, int h, uint32_t color)
{
    canvas_.fill_rect(x, y, w, h, color);
}

void HtmlPrint::push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                                uint32_t left, bool mask)
{
    canvas_.push_paint_mask(box, top, right, bottom, left, mask);
}

void HtmlPrint::pop_paint_mask()
{
    canvas_.pop_paint_mask();
}

int HtmlPrint::text_width(const char* text)
{
    return text ? fonts_.renderer().text_width(text) : 0;
}

int HtmlPrint::text_width(const char* text, int length)
{
    return text && length > 0 ? fonts_.renderer().text_width(std::string(text, std::size_t(length))) : 0;
}

int HtmlPrint::font_height()
{
    return fonts_.renderer().height();
}

int HtmlPrint::font_descent()
{
    return fonts_.renderer().descent();
}

void HtmlPrint::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    fonts_.renderer().text_extents(text ? std::string(text) : std::string(), dx, dy, w, h);
}

void HtmlPrint::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    const std::string s = text && length > 0 ? std::string(text, std::size_t(length)) : std::string();
    fonts_.renderer().text_extents(s, dx, dy, w, h);
}

} // namespace qorprt
