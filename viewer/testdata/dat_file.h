#pragma once

#include "viewer/files/menu_entry.h"

#include <map>
#include <string>
#include <vector>

namespace qorhtml {
class Catalog;
}

namespace panelscope {

class Ask;

// Test data files: the ".dat" beside a dialog with its values, return codes, catalog, text and
// menu templates, in INI syntax.

// The test-data path of a dialog: everything after the last '.' of the whole path replaced by
// "dat"; "" when the path has no '.'.
std::string test_data_path(const std::string& dialog_path);

// Whether a menu key is made only of '-' and digits (an empty key counts as 0).
bool is_menu_key(const std::string& key);

// Reads a test-data file: empties the return map, values, text template and menu and releases the
// catalog, then fills them from the file. `selected` changes only when the file has a "selected"
// key. A missing file leaves them empty silently; problems are alerted through `ask` and reading
// goes on where the format allows. Numbers outside int count as malformed.
void read_dat_file(const char* path, std::map<int, std::string>& returns,
                   std::map<std::string, std::string>& values, std::string& text,
                   std::vector<MenuEntry>& menu, int* selected, qorhtml::Catalog& catalog, Ask& ask);

// A test value as a dialog gets it: every "(<(" becomes "[", then every ")>)" becomes "]".
std::string decode_value_brackets(const std::string& value);

// Merges test values into a region's values, decoding the brackets of each. With `dat_priority`
// a test value replaces the region's value of the same name; without it only missing names are
// added.
void merge_test_values(std::map<std::string, std::string>& region_values,
                       const std::map<std::string, std::string>& test_values, bool dat_priority);

} // namespace panelscope
