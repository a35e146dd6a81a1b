/*
 * Carries an element's style state and box over to the toolkit widget that draws it, and takes
 * inputs out of their owner's list.
 */
#include "gui/element_look.h"

#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "common/geometry/size_request.h"
#include "gui/widgets/rounded_widget.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <algorithm>

namespace qorgui {

int element_state(const Fl_Widget& widget)
{
    // active_r() also asks the parents, so a widget in a deactivated group counts as inactive, and
    // this wins over the focus.
    if (!widget.active_r())
        return 4;
    return Fl::focus() == &widget ? 2 : 0;
}

void box_from_block(RoundedWidget& widget, qorhtml::HtmlCore::Block& block, int state)
{
    if (!block.box)
        return;
    qorhtml::CSSBox& box = *block.box;
    // Percentages are resolved before BorderMetrics reads the box, so the widget must already have
    // its size.
    qorhtml::resolve_percent4(box.radius_h, qorhtml::SizeRequest{2, widget.w()});
    qorhtml::resolve_percent4(box.radius_v, qorhtml::SizeRequest{2, widget.h()});
    widget.rounded_box.set_metrics(qorhtml::BorderMetrics(box, widget.zoom));
    const qorhtml::BorderColors sides(box, state);
    for (int i = 0; i < 4; ++i)
        widget.border_colors[i] = widget.pressed_border_colors[i] = RoundedWidget::css_color(sides.colors[i]);
}

void leave_inputs(HtmlWidget& owner, qorhtml::HtmlCore::Input* input)
{
    auto& inputs = owner.inputs;
    auto it = std::find(inputs.begin(), inputs.end(), input);
    if (it != inputs.end())
        inputs.erase(it);
}

} // namespace qorgui
