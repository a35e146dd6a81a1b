#pragma once

#include "common/engine/html_core.h"
#include "prt/band_canvas.h"
#include "prt/font_cache.h"
#include "prt/picture.h"
#include "prt/printed_images.h"

#include <cstdint>
#include <string>

namespace qorprt {

class RawPrinter;
struct FreeTypeCalls;

// The receipt print renderer: an engine back end that lays an HTML receipt out at the printer's
// width, draws it one band at a time into a 1-bit bitmap and hands every band to a RawPrinter
// (in landscape: slices of the receipt turned by 90 degrees). Pictures, border images and fonts
// stay cached from one print to the next. One thread, one print at a time.
class HtmlPrint : public qorhtml::HtmlCore {
public:
    HtmlPrint();
    // A renderer whose four font renderers reach FreeType through `calls`.
    explicit HtmlPrint(const FreeTypeCalls& calls);
    ~HtmlPrint() override;

    // Lays `html` out and prints it on `printer`; `base` resolves relative picture sources and
    // `flag` goes to load unchanged. 0, -8 for a busy printer, the status code of a printer that
    // is not ready, or the first non-zero result of print_rows or finish (finish's wins).
    int print(RawPrinter* printer, const std::string& html, const std::string& base, bool flag,
              bool landscape);

    // A "formfeed" element: blank rows in portrait; in landscape one feed after the last slice.
    int form_feed() override;
    // Draws a Block subtree through the engine, which passes over what misses the clip but for the
    // positioned blocks in it.
    void draw_block(Block* block) override;
    // False: a picture is placed where a band meets it. Placing every picture of the receipt for
    // every band made the bands of a long receipt with pictures cost its length squared.
    bool places_every_object() const override;
    // Raises *right and *bottom to the right and bottom edges (layout units) of what the subtree
    // puts on paper; (x, y) is the origin of the block's parent content area.
    void content_extent(Block* block, int x, int y, int* right, int* bottom);
    // A picture half-toned onto the band with its top-left dot at (x, y).
    virtual void draw_rgba(int x, int y, const Picture& image);

    boost::shared_ptr<Image> create_image(Block* block, const std::string& src) override;
    boost::shared_ptr<BGImage> create_bg_image(const std::string& value) override;
    boost::shared_ptr<BorderImage> create_border_image(Block* block, DeclarationTable table,
                                                       int state) override;
    Video* create_video(const std::string& src, const Attributes& attributes) override;
    void delete_video(Video* video) override;
    ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) override;
    void delete_scroll_area(ScrollArea* area) override;
    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;
    void delete_input(Input* input) override;

    void set_color(uint32_t color) override;
    void set_font(const FontStyle& font) override;
    void push_clip(int x, int y, int w, int h) override;
    void pop_clip() override;
    bool is_clipped(int x, int y, int w, int h) override;
    bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) override;
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(const char* text, int x, int y) override;
    void draw_text(const char* text, int length, int x, int y) override;
    void fill_rect(int x, int y, int w, int h) override;
    void fill_rect(int x, int y, int w, int h, uint32_t color) override;
    void push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                         uint32_t left, bool mask) override;
    void pop_paint_mask() override;
    int text_width(const char* text) override;
    int text_width(const char* text, int length) override;
    int font_height() override;
    int font_descent() override;
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override;
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override;

    // The state a print works on, for callers that look (tests): the band, colour, clip and
    // paint-mask stacks; the four fonts; the picture and border-image caches.
    const BandCanvas& canvas() const { return canvas_; }
    const FontCache& fonts() const { return fonts_; }
    const PrintedImages& images() const { return images_; }
    // The folder "$APPDIR/" sources refer to; nothing sets it, so they give no picture.
    const std::string& app_dir() const { return images_.app_dir; }
    // The printer of the running job; null outside print.
    RawPrinter* printer() const { return printer_; }
    bool landscape() const { return landscape_; }
    bool feed_pending() const { return feed_pending_; }

private:
    int print_portrait(const std::string& text, const std::string& base, bool flag);
    int print_landscape(const std::string& text, const std::string& base, bool flag);
    // Hands one finished band of `rows` rows to the printer; the band is dropped first.
    int print_band(qorhtml::MonoBitmap& band, int rows);

    BandCanvas canvas_;
    FontCache fonts_;
    PrintedImages images_;
    RawPrinter* printer_ = nullptr;
    bool landscape_ = false;
    bool feed_pending_ = false;
};

} // namespace qorprt
