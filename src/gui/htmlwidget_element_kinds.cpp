// The dialog's element classes told apart: HtmlWidget::element_kind, and the element operations
// of the classes that have no file of their own.
#include "gui/htmlwidget_elements.h"

#include "gui/html_buttons.h"
#include "gui/html_choices.h"
#include "gui/html_menu.h"
#include "gui/html_text_input.h"
#include "gui/pin_entry.h"

#include <FL/Fl_Button.H>

namespace qorgui {

HtmlWidget::ElementKind HtmlWidget::element_kind(const Input* input) const
{
    if (dynamic_cast<const HtmlButton*>(input))
        return ElementKind::Button;
    if (dynamic_cast<const HtmlAccesskey*>(input))
        return ElementKind::Accesskey;
    if (dynamic_cast<const HtmlCheckbox*>(input))
        return ElementKind::Checkbox;
    if (dynamic_cast<const HtmlRadio*>(input))
        return ElementKind::Radio;
    if (dynamic_cast<const HtmlMenu*>(input))
        return ElementKind::Menu;
    if (dynamic_cast<const HtmlChoice*>(input))
        return ElementKind::Choice;
    if (dynamic_cast<const HtmlTextInput*>(input))
        return ElementKind::TextInput;
    if (dynamic_cast<const PinEntry*>(input))
        return ElementKind::Pin;
    return ElementKind::Other;
}

// Check boxes and radio buttons are toolkit buttons (a check button, a round button).
bool element_checked(const HtmlWidget::Input* input)
{
    const auto* button = dynamic_cast<const Fl_Button*>(input);
    return button && button->value() != 0;
}

void set_element_checked(HtmlWidget::Input* input, bool checked)
{
    if (auto* button = dynamic_cast<Fl_Button*>(input))
        button->value(checked ? 1 : 0);
}

void stop_pin(HtmlWidget::Input* pin)
{
    if (auto* entry = dynamic_cast<PinEntry*>(pin))
        entry->stop();
}

} // namespace qorgui
