// A print back end for tests: the engine drawing into one band through the printer's band
// canvas, with its pictures, border images and scroll areas, and text in the built-in font.
// It stands in for the print driver: loading a document forgets the border images of the one
// before, as the driver must.
#pragma once

#include "common/engine/html_core.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_canvas.h"
#include "prt/printed_images.h"
#include "prt/rendertext.h"

#include <string>

namespace qorprt::test {

class BandBackend : public qorhtml::HtmlCore {
public:
    BandBackend();
    ~BandBackend() override;

    // Lays the document out `width` dots wide and draws the rows from `top` on into a band of
    // width x rows, inside a clip of the band's size; the band is dropped afterwards.
    qorhtml::MonoBitmap render(const std::string& html, int width, int rows, int top = 0);

    BandCanvas canvas;
    PrintedImages images;
    TextRenderer renderer; // no face: the built-in 8 x 12 font
    int scroll_areas = 0;  // made and not yet deleted

    boost::shared_ptr<Image> create_image(Block* block, const std::string& src) override;
    boost::shared_ptr<BGImage> create_bg_image(const std::string&) override { return nullptr; }
    boost::shared_ptr<BorderImage> create_border_image(Block* block, DeclarationTable table,
                                                       int state) override;
    Video* create_video(const std::string&, const Attributes&) override { return nullptr; }
    void delete_video(Video* video) override { delete video; }
    ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) override;
    void delete_scroll_area(ScrollArea* area) override;
    Input* create_input(Block*, int, const InheritedStyle&, const Attributes&, DeclarationTable) override
    {
        return nullptr;
    }
    void delete_input(Input* input) override { delete input; }

    void set_color(uint32_t color) override { canvas.set_color(color); }
    void set_font(const FontStyle& font) override;
    void push_clip(int x, int y, int w, int h) override { canvas.push_clip(x, y, w, h); }
    void pop_clip() override { canvas.pop_clip(); }
    bool is_clipped(int x, int y, int w, int h) override { return canvas.is_clipped(x, y, w, h); }
    bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) override
    {
        return canvas.clip_box(x, y, w, h, cx, cy, cw, ch);
    }
    void draw_line(int x1, int y1, int x2, int y2) override { canvas.draw_line(x1, y1, x2, y2); }
    void draw_text(const char* text, int x, int y) override { canvas.draw_text(renderer, text, x, y); }
    void draw_text(const char* text, int length, int x, int y) override
    {
        canvas.draw_text(renderer, std::string(text, std::size_t(length)), x, y);
    }
    void fill_rect(int x, int y, int w, int h) override { canvas.fill_rect(x, y, w, h); }
    void fill_rect(int x, int y, int w, int h, uint32_t color) override
    {
        canvas.fill_rect(x, y, w, h, color);
    }
    void push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                         uint32_t left, bool mask) override
    {
        canvas.push_paint_mask(box, top, right, bottom, left, mask);
    }
    void pop_paint_mask() override { canvas.pop_paint_mask(); }
    int text_width(const char* text) override { return renderer.text_width(text); }
    int text_width(const char* text, int length) override
    {
        return renderer.text_width(std::string(text, std::size_t(length)));
    }
    int font_height() override { return renderer.height(); }
    int font_descent() override { return renderer.descent(); }
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override
    {
        renderer.text_extents(text, dx, dy, w, h);
    }
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override
    {
        renderer.text_extents(std::string(text, std::size_t(length)), dx, dy, w, h);
    }
};

} // namespace qorprt::test
