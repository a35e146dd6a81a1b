#include "gui/input_adapter.h"

#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "common/geometry/size_request.h"

#include <algorithm>

namespace qorgui {

int widget_state(const Fl_Widget& widget)
{
    if (!widget.active_r())
        return 4;
    return Fl::focus() == &widget ? 2 : 0;
}

void forget_input(HtmlWidget& owner, qorhtml::HtmlCore::Input* input)
{
    auto& inputs = owner.inputs;
    auto it = std::find(inputs.begin(), inputs.end(), input);
    if (it != inputs.end())
        inputs.erase(it);
}

namespace {

// The engine's background painter for a rounded widget's inside.
void paint_block_background(void* block, int x, int y, int w, int h)
{
    qorhtml::paint_background_of(static_cast<qorhtml::HtmlCore::Block*>(block), x, y, w, h);
}

} // namespace

void style_from_block(RoundedWidget& widget, qorhtml::HtmlCore::Block& block, int state)
{
    qorhtml::CSSBox& box = *block.box;
    qorhtml::resolve_percent4(box.radius_h, qorhtml::SizeRequest{2, widget.w()});
    qorhtml::resolve_percent4(box.radius_v, qorhtml::SizeRequest{2, widget.h()});
    widget.rounded_box.set_metrics(qorhtml::BorderMetrics(box, widget.zoom));
    const Fl_Color fill = RoundedWidget::css_color(block.background_color[state]);
    widget.color(fill);
    widget.selection_color(fill);
    const qorhtml::BorderColors sides(box, state);
    for (int i = 0; i < 4; ++i)
        widget.border_colors[i] = widget.pressed_border_colors[i] = RoundedWidget::css_color(sides.colors[i]);
    widget.background_painter = nullptr;
    if (qorhtml::HtmlCore::BGImage* image = block.bg_image[state].get()) {
        int px, py, pw, ph;
        block.padding_box(px, py, pw, ph);
        image->set_geometry(px, py, pw, ph, widget.zoom);
        widget.background_painter = paint_block_background;
        widget.background_painter_data = &block;
    }
}

void damage_in_dialog(Fl_Widget& widget)
{
    for (Fl_Widget* parent = widget.parent(); parent; parent = parent->parent())
        if (HtmlWidget* dialog = dynamic_cast<HtmlWidget*>(parent)) {
            dialog->damage(FL_DAMAGE_ALL, widget.x(), widget.y(), widget.w(), widget.h());
            return;
        }
}

} // namespace qorgui
