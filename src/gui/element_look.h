#pragma once

#include "gui/htmlwidget.h"

class Fl_Widget;

namespace qorgui {

class RoundedWidget;

// What the PIN and signature adapters share with the dialog's other element adapters: the style
// state they draw in, the owner's drawing state for the time of a drawing, the element's box on
// a rounded widget, and leaving the owner's input list.

// The style state a widget draws in: 4 inactive, else 2 while it holds the keyboard focus, else 0.
int element_state(const Fl_Widget& widget);

// Sets the owner's drawing state for one adapter's drawing and puts the previous one back.
class ElementDrawingState {
public:
    ElementDrawingState(qorhtml::HtmlCore& owner, int state) : owner_(owner), saved_(owner.state)
    {
        owner.state = state;
    }
    ~ElementDrawingState() { owner_.state = saved_; }
    ElementDrawingState(const ElementDrawingState&) = delete;
    ElementDrawingState& operator=(const ElementDrawingState&) = delete;

private:
    qorhtml::HtmlCore& owner_;
    int saved_;
};

// The element's box on a rounded widget: border widths and radii (percentages of the widget's
// rectangle) at the widget's zoom, and the state's border colours for both looks.
void box_from_block(RoundedWidget& widget, qorhtml::HtmlCore::Block& block, int state);

// Takes an input out of its owner's list (the first entry naming it), so that the list never
// holds a destroyed input.
void leave_inputs(HtmlWidget& owner, qorhtml::HtmlCore::Input* input);

} // namespace qorgui
