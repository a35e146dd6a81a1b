// The dialog widget as the engine's drawing back end: colours, fonts, clips, lines, text,
// rectangles, paint masks and text measurement with the toolkit, and the widget's own draw.
#include "gui/htmlwidget.h"

#include "common/geometry/rounded_box.h"
#include "gui/scroll_indicator.h"
#include "gui/widgets/clip_stack.h"
#include "gui/widgets/font_match.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qorgui {

namespace {

constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
static_assert(static_cast<uint32_t>(dialog_property::kScrollIndicatorColor.unset) == kWhite,
              "an unset indicator colour is white");
// The toolkit's coordinates are 16-bit on the wire.
constexpr int64_t kToolkitMin = -32768;
constexpr int64_t kToolkitMax = 32767;

bool in_toolkit_range(int64_t v)
{
    return v >= kToolkitMin && v <= kToolkitMax;
}
// Larger font sizes are drawn at this size: a page's font-size must not make the font
// library render glyphs of unbounded size.
constexpr int kMaxFontSize = 1024;

// A colour for the toolkit as rectangles, texts and the background take it: opaque black is
// the colour-map entry 0, every other value goes as it is (a value below 256 names a map entry).
Fl_Color toolkit_color(uint32_t color)
{
    return color == kOpaqueBlack ? 0 : color;
}

int ceil_width(double width)
{
    if (!(width > 0.0))
        return 0;
    return static_cast<int>(std::min(std::ceil(width), 2147483647.0));
}

} // namespace

void HtmlWidget::draw()
{
    // the widget that focus_first_input chose is scrolled into view once it stands at its place
    if (pending_scroll && !has_timeout(deferred_scroll, this))
        add_timeout(0.0, deferred_scroll, this);
    push_clip(x(), y(), w(), h());
    const unsigned char damaged = damage();
    if (damaged & (FL_DAMAGE_ALL | FL_DAMAGE_SCROLL)) {
        // The root's backgrounds are painted here over the whole widget, not by the engine over
        // the document's extent: they are taken out of the root for the walk.
        uint32_t colors[qorhtml::CSS::kStateCount];
        boost::shared_ptr<BGImage> images[qorhtml::CSS::kStateCount];
        for (int s = 0; s < qorhtml::CSS::kStateCount; ++s) {
            colors[s] = root.background_color[s];
            root.background_color[s] = 0;
            images[s] = root.objects().bg_image[s];
            if (images[s])
                root.edit_objects().bg_image.set(s, nullptr);
        }
        struct PutBack {
            Block& root;
            uint32_t* colors;
            boost::shared_ptr<BGImage>* images;
            ~PutBack()
            {
                for (int s = 0; s < qorhtml::CSS::kStateCount; ++s) {
                    root.background_color[s] = colors[s];
                    if (images[s])
                        root.edit_objects().bg_image.set(s, images[s]);
                }
            }
        } put_back{root, colors, images};
        if (images[0]) {
            images[0]->set_geometry(x(), y(), w(), h(), zoom);
            images[0]->draw(x(), y(), w(), h());
        } else {
            // no background is white
            fill_rect(x(), y(), w(), h(), colors[0] == 0 ? kWhite : colors[0]);
        }
        if (!(scroll_flags & 2))
            scroll_x = 0;
        if (!(scroll_flags & 1))
            scroll_y = 0;
        HtmlCore::draw(x() - scroll_x, y() - scroll_y);
    } else if (damaged & FL_DAMAGE_CHILD) {
        for (int i = 0; i < children(); ++i)
            update_child(*child(i));
    }

    // the scroll indicators, whatever the damage
    // a time limit (unset reads as none) shows them while they are visible
    bool show = true;
    if (get_int_property(dialog_property::kScrollIndicatorTime) >= 0)
        show = indicators_visible;
    else
        indicators_visible = true;
    if (show) {
        // unset: white
        const auto color = static_cast<uint32_t>(get_int_property(dialog_property::kScrollIndicatorColor));
        const int total_w = zoomed_doc_width(), total_h = zoomed_doc_height();
        if ((scroll_flags & 2) && total_w > 0 && w() < total_w)
            draw_hscroll_indicator(x(), y(), w(), h(), scroll_x, total_w, color);
        if ((scroll_flags & 1) && total_h > 0 && h() < total_h)
            draw_vscroll_indicator(x(), y(), w(), h(), scroll_y, total_h, color);
    }
    pop_clip();

    if (stamps.draw.sec == 0 && stamps.draw.nsec == 0) {
        stamps.draw = realtime_now();
        if (stats_hook)
            stats_hook(this, stats_data);
    }
}

int HtmlWidget::font_for(const FontStyle& style)
{
    if (font_number_ >= 0 && style.flags == font_flags_ && style.family == font_family_)
        return font_number_;
    font_family_ = style.family;
    font_flags_ = style.flags;
    font_number_ = find_font(style.family, static_cast<unsigned>(style.flags));
    return font_number_;
}

void HtmlWidget::set_color(uint32_t color)
{
    // every black, whatever its alpha, is the colour-map entry 0
    fl_color(color & 0xFFFFFF00u);
}

void HtmlWidget::set_font(const FontStyle& font)
{
    fl_font(font_for(font), std::min(font.size, kMaxFontSize));
    const int s = state >= 0 && state < qorhtml::CSS::kStateCount ? state : 0;
    fl_color(toolkit_color(font.color[s]));
}

void HtmlWidget::push_clip(int x, int y, int w, int h)
{
    ClipStack::push(x, y, w, h);
}

void HtmlWidget::pop_clip()
{
    ClipStack::pop();
}

bool HtmlWidget::is_clipped(int x, int y, int w, int h)
{
    ClipRect clip;
    if (!clip_in_force(clip))
        return false;
    return intersect(ClipRect{x, y, std::max(w, 0), std::max(h, 0)}, clip).empty();
}

bool HtmlWidget::clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch)
{
    cx = x;
    cy = y;
    cw = w;
    ch = h;
    ClipRect clip;
    if (!clip_in_force(clip))
        return false;
    const ClipRect r = intersect(ClipRect{x, y, std::max(w, 0), std::max(h, 0)}, clip);
    if (r.empty()) {
        cw = ch = 0;
        return true;
    }
    cx = int(r.x);
    cy = int(r.y);
    cw = int(r.w);
    ch = int(r.h);
    return cx != x || cy != y || cw != w || ch != h;
}

void HtmlWidget::draw_line(int x1, int y1, int x2, int y2)
{
    draw_clipped_line(x1, y1, x2, y2);
}

void HtmlWidget::draw_text(const char* text, int x, int y)
{
    if (text)
        draw_text(text, static_cast<int>(std::min<size_t>(std::strlen(text), INT32_MAX)), x, y);
}

void HtmlWidget::draw_text(const char* text, int length, int x, int y)
{
    // beyond the toolkit's range the pen position would wrap around into view
    if (!text || length <= 0 || !in_toolkit_range(x) || !in_toolkit_range(y))
        return;
    fl_draw(text, length, x, y);
}

void HtmlWidget::fill_rect(int x, int y, int w, int h)
{
    ClipRect r = clamp_to_toolkit(ClipRect{x, y, std::max(w, 0), std::max(h, 0)});
    ClipRect clip;
    if (clip_in_force(clip))
        r = intersect(r, clip);
    if (!r.empty())
        fl_rectf(int(r.x), int(r.y), int(r.w), int(r.h));
}

void HtmlWidget::fill_rect(int x, int y, int w, int h, uint32_t color)
{
    fl_color(toolkit_color(color));
    fill_rect(x, y, w, h);
}

void HtmlWidget::push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right,
                                 uint32_t bottom, uint32_t left, bool mask_inside)
{
    const uint32_t colors[4] = {top, right, bottom, left};
    // left, right, top, bottom: the later part keeps a corner pixel that two parts share
    for (int part : {3, 1, 0, 2}) {
        if ((colors[part] & 0xFF) == 0)
            continue;
        set_color(colors[part]);
        box.for_each_rect(part, draw_span_line, nullptr);
    }
    // a push without a mask still takes a place, so that every push has its pop
    if (mask_inside)
        mask_stack.push_back(boost::shared_ptr<PaintMask>(new PaintMask(box.inner_rects())));
    else
        mask_stack.push_back(boost::shared_ptr<PaintMask>());
}

void HtmlWidget::pop_paint_mask()
{
    if (!mask_stack.empty())
        mask_stack.pop_back();
}

int HtmlWidget::text_width(const char* text)
{
    return text ? ceil_width(fl_width(text)) : 0;
}

int HtmlWidget::text_width(const char* text, int length)
{
    return text && length > 0 ? ceil_width(fl_width(text, length)) : 0;
}

int HtmlWidget::font_height()
{
    return fl_height();
}

int HtmlWidget::font_descent()
{
    return fl_descent();
}

void HtmlWidget::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    dx = dy = w = h = 0;
    if (text)
        fl_text_extents(text, dx, dy, w, h);
}

void HtmlWidget::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    dx = dy = w = h = 0;
    if (text && length > 0)
        fl_text_extents(text, length, dx, dy, w, h);
}

} // namespace qorgui
