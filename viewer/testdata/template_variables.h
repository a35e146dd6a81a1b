#pragma once

#include <map>
#include <set>
#include <string>

namespace panelscope {

// Collects the variable names of a dialog text between `begin` and `end`: the variable of every
// instruction that reads one ("<?var x?>", "<?ifeq x ...?>", the second word of "<?barcodevar"),
// and the name attribute of every tag (the variables of an attribute that is itself made of
// instructions, else the attribute as written). Writes "Unmatched '<'/'>'\n" to standard error
// when the angle brackets do not balance; the names found are kept. True when they balance.
bool scan_template_variables(std::set<std::string>& names, const char* begin, const char* end);

// Import Variables of the data file editor on a dialog text: tabs, line feeds and carriage returns
// read as blanks, the names scanned, and every name that `variables` lacks added with an empty
// value (existing values stay).
void import_template_variables(std::map<std::string, std::string>& variables, const std::string& dialog_text);

} // namespace panelscope
