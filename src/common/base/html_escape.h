#pragma once

#include <string>

namespace qorhtml {

// Escapes text for HTML in place: line feeds become "<br>", markup characters become references,
// tab, carriage return and zero bytes become spaces.
void html_escape(std::string& text);

} // namespace qorhtml
