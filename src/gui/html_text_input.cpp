// The text field adapter: the page's style for the field's state, its measures and its reports.
#include "gui/html_text_input.h"

#include "common/engine/block.h"
#include "common/engine/style/font_style.h"
#include "common/geometry/css_box.h"
#include "gui/widgets/sound.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace qorgui {

HtmlWidget::HtmlTextInput::HtmlTextInput(HtmlWidget* owner, Block* block, int size)
    : ToolkitDraw<RoundedInput>(0, 0, 10, 10), owner(owner), block(block), size(size)
{
}

HtmlWidget::HtmlTextInput::~HtmlTextInput()
{
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlTextInput::handle(int event)
{
    Fl_Widget_Tracker self(this);
    const int result =
        handle_with_focus_rule(*owner, *this, event, [&] { return RoundedInput::handle(event); });
    // the touch beep on every accepted press of a field; a field that is gone took its dialog with
    // it (an action that replaced the dialog)
    if (event == FL_PUSH && result && self.exists() &&
        owner->get_int_property(dialog_property::kTouchBeep) != 0)
        error_beep(false);
    return result;
}

void HtmlWidget::HtmlTextInput::refresh()
{
    damage_in_dialog(*this);
    redraw();
}

void HtmlWidget::HtmlTextInput::set_geometry(int x, int y, int w, int h, float z)
{
    rounded_box.set_box(x, y, w, h);
    resize(x, y, w, h);
    zoom = z;
}

int HtmlWidget::HtmlTextInput::preferred_width() const
{
    return measure_preferred_width(size);
}

int HtmlWidget::HtmlTextInput::preferred_height() const
{
    return measure_line_height();
}

int HtmlWidget::HtmlTextInput::baseline() const
{
    return measure_baseline();
}

void HtmlWidget::HtmlTextInput::set_action(const std::string& action)
{
    action_ = action;
    if (action.empty())
        callback(static_cast<Fl_Callback*>(nullptr), nullptr);
    else
        callback(HtmlWidget::input_callback, owner);
}

bool HtmlWidget::HtmlTextInput::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlTextInput::draw_widget()
{
    if (!visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    const int s = element_state(*this);
    ElementDrawingState state(*owner, s);
    style_from_block(*this, *block, s);
    background_painter = nullptr;
    apply_style_colors(block->background_color[s], block->font->color[s]);
    const qorhtml::CSSBox& box = *block->box;
    // paddings the page sets, at the document's zoom; the others none
    for (int i = 0; i < 4; ++i)
        padding[i] = box.paddings[i].unit != 0 ? box.paddings[i].scaled(owner->zoom) : 0;
    RoundedInput::draw();
}

} // namespace qorgui
