/*
 * Carries a block's style for one state over to a rounded widget, and passes a widget's redraw
 * request on to the dialog around it.
 */
#include "gui/input_adapter.h"

#include "common/engine/block.h"

namespace qorgui {

namespace {

// The engine's background painter for a rounded widget's inside.
void paint_block_background(void* block, int x, int y, int w, int h)
{
    qorhtml::paint_background_of(static_cast<qorhtml::HtmlCore::Block*>(block), x, y, w, h);
}

} // namespace

void style_from_block(RoundedWidget& widget, qorhtml::HtmlCore::Block& block, int state)
{
    box_from_block(widget, block, state);
    const Fl_Color fill = RoundedWidget::css_color(block.background_color[state]);
    widget.color(fill);
    widget.selection_color(fill);
    // Cleared first, so that restyling for a state without a background image drops the painter
    // set earlier.
    widget.background_painter = nullptr;
    if (qorhtml::HtmlCore::BGImage* image = block.objects().bg_image[state].get()) {
        int px, py, pw, ph;
        block.padding_box(px, py, pw, ph);
        image->set_geometry(px, py, pw, ph, widget.zoom);
        widget.background_painter = paint_block_background;
        // Only the address is kept, so the block must stay alive as long as the widget may paint
        // with it.
        widget.background_painter_data = &block;
    }
}

void damage_in_dialog(Fl_Widget& widget)
{
    // The nearest HtmlWidget among the ancestors takes the damage; without one nothing happens.
    for (Fl_Widget* parent = widget.parent(); parent; parent = parent->parent())
        if (HtmlWidget* dialog = dynamic_cast<HtmlWidget*>(parent)) {
            dialog->damage(FL_DAMAGE_ALL, widget.x(), widget.y(), widget.w(), widget.h());
            return;
        }
}

} // namespace qorgui
