/*
 * Collects what a dialog reports when an action fires: its action text and an object of its
 * inputs' values. action_report joins both into one line of JSON.
 */
#include "gui/dialog_values.h"

#include "common/base/string_helpers.h"
#include "gui/htmlwidget.h"

namespace qorgui {

std::string dialog_action(const HtmlWidget& dialog)
{
    return qorhtml::trim(dialog.action_input ? dialog.action_input->action()
                                             : std::string(dialog.action_text));
}

qoripc::JSObject dialog_values(const HtmlWidget& dialog)
{
    qoripc::JSObject values;
    for (HtmlWidget::Input* input : dialog.inputs) {
        const std::string name = input->name();
        if (name.empty())
            continue;
        // Done before the radio check below, so a dialog with only unchecked radio buttons still
        // yields an empty object instead of null.
        if (values.getKind() != qoripc::JSObject::kObject)
            values.kind = qoripc::JSObject::kObject;
        std::string value = input->value();
        if (value.empty() && dialog.element_kind(input) == HtmlWidget::ElementKind::Radio)
            continue;
        values(name) = std::move(value);
    }
    return values;
}

std::string action_report(const HtmlWidget& dialog)
{
    qoripc::JSObject line;
    line("action") = dialog_action(dialog);
    line("values") = dialog_values(dialog);
    // Turns the null of a dialog without named inputs into an empty object.
    line("values").kind = qoripc::JSObject::kObject;
    return line.dump();
}

} // namespace qorgui
