/*
 * Renders an HTML document into a one-bit band, with the engine's drawing calls forwarded to a
 * canvas that points at the band only during render().
 */
#include "prt/band_backend.h"

#include "common/base/log.h"
#include "common/engine/block.h"
#include "common/engine/style/font_style.h"
#include "prt/html_scroll_area.h"

namespace qorprt::test {

BandBackend::BandBackend() : HtmlCore(1, 0) {}

BandBackend::~BandBackend()
{
    // Has to happen in this body: afterwards virtual calls no longer reach this class's overrides,
    // and canvas and images are destroyed.
    release_backend_objects();
}

qorhtml::MonoBitmap BandBackend::render(const std::string& html, int width, int rows, int top)
{
    const qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelPrt);
    clear();
    images.clear_border_images();
    resize(width, 0);
    load(html, base_dir, true);
    qorhtml::MonoBitmap band(width, rows);
    canvas.set_band(&band);
    canvas.set_printer_width(width);
    canvas.push_clip(0, 0, width, rows);
    // Shifts the document up: with top 100, its row 100 lands on band row 0.
    draw(0, -top);
    canvas.pop_clip();
    // The canvas holds a pointer to the local band, so it must let go before the function returns.
    canvas.drop_band();
    return band;
}

boost::shared_ptr<qorhtml::HtmlBackend::Image> BandBackend::create_image(Block*, const std::string& src)
{
    return images.create_image(src, base_dir, canvas);
}

boost::shared_ptr<qorhtml::HtmlBackend::BorderImage>
BandBackend::create_border_image(Block* block, DeclarationTable table, int state)
{
    return images.create_border_image(block, table, state, base_dir, canvas);
}

qorhtml::HtmlBackend::ScrollArea* BandBackend::create_scroll_area(Block*, int mode, const std::string&)
{
    ++scroll_areas;
    return new HtmlScrollArea(*this, mode);
}

void BandBackend::delete_scroll_area(ScrollArea* area)
{
    if (area)
        --scroll_areas;
    delete area;
}

void BandBackend::set_font(const FontStyle& font)
{
    // Only the colour is taken from the font; a state out of range falls back to entry 0.
    canvas.set_color(font.color[state >= 0 && state < qorhtml::CSS::kStateCount ? state : 0]);
}

} // namespace qorprt::test
