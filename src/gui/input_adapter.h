#pragma once

#include "gui/element_look.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/rounded_widget.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace qorgui {

// What every form-control adapter of the dialog shares: a toolkit widget that is also the
// engine's Input, drawn in the engine's per-state style, wired to the dialog's actions (the state,
// the drawing state, the box and leaving the input list are element_look.h's).

// The engine's Input::draw() and the toolkit's Fl_Widget::draw() have one signature, so a class
// deriving from both would have one function serving both. An adapter derives from these two
// halves instead; each routes its draw to a function of its own name.
template <class Widget> class ToolkitDraw : public Widget {
public:
    using Widget::Widget;
    void draw() final { draw_widget(); }

protected:
    // The toolkit's drawing of the widget.
    virtual void draw_widget() = 0;
};

class EngineDraw : public qorhtml::HtmlCore::Input {
public:
    void draw() final { draw_element(); }

protected:
    // The engine's drawing walk reached the element.
    virtual void draw_element() = 0;
};

// Asks for a redraw of the widget's rectangle within the nearest dialog around it: the dialog
// paints its document there, the widget within it. Without a dialog around it, nothing.
void damage_in_dialog(Fl_Widget& widget);

// Styles a rounded widget from its element in a drawing state, as the engine styles a box:
// radii (percentages of the widget's rectangle) and borders at the widget's zoom, the state's
// background colour as both fills, its border colours for both looks, and its background image
// (placed on the element's padding box) as the painter of the inside.
void style_from_block(RoundedWidget& widget, qorhtml::HtmlCore::Block& block, int state);

// Runs a widget's own event handling under a tracker, then the focus rule: an accepted focus
// event on a widget that survived it scrolls the widget into view. Nothing is touched once the
// widget is gone (its handling may have run an action that replaced the dialog).
template <class Handle>
int handle_with_focus_rule(HtmlWidget& owner, Fl_Widget& widget, int event, Handle&& handle)
{
    Fl_Widget_Tracker tracker(&widget);
    const int result = handle();
    if (result && event == FL_FOCUS && tracker.exists())
        owner.scroll_into_view(&widget);
    return result;
}

} // namespace qorgui
