#pragma once

#include <string>

namespace qorgui {

// A request or reply text as the log may show it: the JSON with every member of "value" (the
// dialog's entries: amounts, PINs, card data) replaced by "<n bytes>", its length as text; a whole
// "value" that is no object likewise. A text that is not one JSON value shows only its length:
// "<n bytes, not JSON>".
std::string redactForLog(const std::string& text);

} // namespace qorgui
