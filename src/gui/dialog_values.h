#pragma once

#include "ipc/json.h"

#include <string>

namespace qorgui {

class HtmlWidget;

// What the application reads when a dialog hands it an action (its toolkit callback).

// The action text: the firing input's action, else the dialog's own action text, trimmed.
std::string dialog_action(const HtmlWidget& dialog);

// The entered values: every input with a non-empty name gives its name and value (a later input of
// a name replaces an earlier one), a radio button only while its value is not empty (checked), so
// only the checked one of a group arrives. Null when no input has a name, else an object.
qoripc::JSObject dialog_values(const HtmlWidget& dialog);

// One line reporting an action: {"action":..., "values":{...}} (values empty when there are none).
std::string action_report(const HtmlWidget& dialog);

} // namespace qorgui
