/*
 * Paints a control's box in two passes: the four border sides one at a time, then the inside,
 * either as filled rectangles or through the background painter. Shape comes from rounded_box and
 * colours from the widget's fields, read afresh at each draw, so a changed field shows only once
 * refresh() has led to a redraw. The inside's rectangles are computed once and can be handed on to
 * the caller.
 */
#include "gui/widgets/rounded_widget.h"

#include "gui/widgets/paint_mask.h"

#include <FL/fl_draw.H>

namespace qorgui {

RoundedWidget::RoundedWidget(int x, int y, int w, int h, const char* label)
    : Fl_Widget(x, y, w, h, label), rounded_box(x, y, w, h)
{
    rounded_box.set_border_widths(2, 2, 2, 2);
    color(0xC0C0C000);
}

Fl_Color RoundedWidget::css_color(uint32_t rgba)
{
    if ((rgba & 0xFF) == 0)
        return kNoColor;
    // Black must leave as a colour map index: passed on unchanged, 0x000000FF would be 255, which
    // is kNoColor, and 0x00000080 would be index 128.
    if (rgba <= 0xFF)
        return FL_BLACK;
    return rgba;
}

void RoundedWidget::draw()
{
    draw_rounded_box(false, nullptr);
}

void RoundedWidget::refresh()
{
    redraw();
}

void RoundedWidget::draw_rounded_box(bool pressed, std::vector<Rect>* inner_out)
{
    if (!visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    const Fl_Color fill = pressed ? selection_color() : color();
    const Fl_Color* sides = pressed ? pressed_border_colors : border_colors;
    for (int part = 0; part < 4; ++part) {
        // a side without a colour of its own takes the fill's
        const Fl_Color c = sides[part] != kNoColor ? sides[part] : fill;
        if (c == kNoColor)
            continue;
        fl_color(c);
        rounded_box.for_each_rect(part, draw_span_line, nullptr);
    }
    // the inside's rectangles cost a computation: only when something uses them
    if (background_painter || fill != kNoColor || inner_out)
        paint_inside(fill, inner_out);
}

void RoundedWidget::paint_inside(Fl_Color fill, std::vector<Rect>* inner_out)
{
    std::vector<Rect> rects = rounded_box.inner_rects();
    if (background_painter) {
        if (!rects.empty()) {
            const Rect bounds = qorhtml::RoundedBox::shape_of(rects).bounds;
            PaintMask mask(rects);
            background_painter(background_painter_data, bounds.x, bounds.y, bounds.w, bounds.h);
        }
    } else if (fill != kNoColor) {
        fl_color(fill);
        for (const Rect& r : rects)
            fl_rectf(r.x, r.y, r.w, r.h);
    }
    // Moved out last, since the mask and the fill loop above still read the rectangles.
    if (inner_out)
        *inner_out = std::move(rects);
}

} // namespace qorgui
