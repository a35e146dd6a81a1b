/*
 * Loads a dialog's test data from an INI file and merges its values into a region's. read_dat_file
 * empties the containers, parses the file once and passes the result to one helper per section. A
 * problem inside a section is alerted and the later sections are still read, while a missing file
 * or a syntax error ends the reading with the containers empty. Values keep their bracket codes
 * until merge_test_values decodes them.
 */
#include "dat_file.h"

#include "common/base/encoding.h"
#include "common/base/ini_file.h"
#include "common/catalog.h"
#include "common/fs/path.h"
#include "viewer/files/ask.h"
#include "viewer/files/decimal_int.h"
#include "viewer/files/ini_lines.h"

#include <cstring>

namespace panelscope {

namespace {

// Tests the characters, not the form: an empty text and "1-2" pass too, and the callers leave the
// number itself to leading_int.
bool onlySignsAndDigits(const std::string& text)
{
    return text.find_first_not_of("-0123456789") == std::string::npos;
}

void readValues(const IniFile& ini, std::map<std::string, std::string>& values)
{
    // Only the escapes are decoded here; "(<(" and ")>)" stay as they are until the values are
    // merged.
    for (const auto& entry : last_values(section_lines(ini, "value")))
        values[entry.first] = qorhtml::cUnescape(entry.second);
}

// Keys in byte order; the first that is not one whole integer empties the map and ends the section.
void readReturns(const IniFile& ini, const char* path, std::map<int, std::string>& returns, Ask& ask)
{
    for (const auto& entry : last_values(section_lines(ini, "return"))) {
        const std::optional<int> code = exact_int(entry.first);
        if (!code) {
            alert_format(ask, "An error occurred while reading %s [return] section!", path);
            returns.clear();
            return;
        }
        returns[*code] = entry.second;
    }
}

void readCatalog(const IniFile& ini, const char* path, qorhtml::Catalog& catalog, Ask& ask)
{
    const std::string file = ini.get("catalog", "file", "");
    if (file.empty())
        return;
    // The catalog's name is taken relative to the directory of the test-data file, not to the
    // working directory.
    const std::string catalogPath = qorhtml::joinPath(qorhtml::dirName(path), file);
    if (!catalog.load(catalogPath)) {
        alert_format(
            ask, "An error occurred while reading %s [catalog] section:\nCatalog file %s couldn't be loaded!",
            path, catalogPath.c_str());
    }
}

void readMenu(const IniFile& ini, std::vector<MenuEntry>& menu, int* selected, Ask& ask)
{
    const std::vector<IniLine> lines = section_lines(ini, "template_menu");
    if (lines.empty())
        return;
    // The map finds "_opt" and "selected" keys wherever they stand in the section, while the loop
    // over the lines sets the order of the menu.
    const std::map<std::string, std::string> keys = first_values(lines);
    for (const IniLine& line : lines) {
        // Passes over "selected" and keys such as "3_opt", which are reached through the map
        // instead.
        if (!is_menu_key(line.key))
            continue;
        const std::optional<int> value = leading_int(line.key);
        if (!value)
            continue; // a number beyond int is no menu key
        MenuEntry entry;
        entry.value = *value;
        entry.text = line.value;
        // The key is used as written, not as a number: entry "03" looks for "03_opt", not "3_opt".
        const auto opt = keys.find(line.key + "_opt");
        const std::string options = opt == keys.end() ? "0" : opt->second;
        // A missing option counts as "0" and raises no alert. One with other characters, such as
        // "x", or beyond int gives no number: it is alerted, and the entry stays in the menu with
        // options 0.
        const std::optional<int> number = onlySignsAndDigits(options) ? leading_int(options) : std::nullopt;
        if (!number)
            alert_format(ask, "Invalid option for menu entry %d", entry.value);
        entry.options = number.value_or(0);
        menu.push_back(entry);
    }
    const auto found = keys.find("selected");
    // An empty "selected" is treated like a missing one: no alert, and the caller's selection
    // stays.
    if (found == keys.end() || found->second.empty())
        return;
    // With entries 1 and 2, "selected=5" both stores 5 in *selected and raises the alert, which
    // shows the text as the file has it.
    const std::optional<int> value = leading_int(found->second);
    bool matched = false;
    for (const MenuEntry& entry : menu)
        matched = matched || (value && entry.value == *value);
    // an entry that is not there is still marked; a number beyond int cannot be
    if (value && selected)
        *selected = *value;
    if (!matched) {
        alert_format(ask, "Menu entry %s cannot be selected\n", found->second.c_str());
    }
}

// Every occurrence of `from`, left to right, becomes `to`.
std::string replaceAll(const std::string& text, const char* from, char to)
{
    // `from` must not be empty: a length of 0 would match at every position and never move i on.
    const size_t n = std::strlen(from);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Near the end compare sees fewer than n characters, which cannot equal `from`, so a
        // cut-off code is copied as it is.
        if (text.compare(i, n, from) == 0) {
            out += to;
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

std::string test_data_path(const std::string& dialog_path)
{
    const size_t dot = dialog_path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    // The dot itself is kept: "dlg/menu.html" gives "dlg/menu.dat".
    return dialog_path.substr(0, dot + 1) + "dat";
}

bool is_menu_key(const std::string& key)
{
    return onlySignsAndDigits(key);
}

void read_dat_file(const char* path, std::map<int, std::string>& returns,
                   std::map<std::string, std::string>& values, std::string& text,
                   std::vector<MenuEntry>& menu, int* selected, qorhtml::Catalog& catalog, Ask& ask)
{
    // Emptied before the path is looked at, so that even a null path leaves nothing of the dialog
    // before. *selected is not reset; a caller that needs a default sets it before the call.
    returns.clear();
    values.clear();
    text.clear();
    menu.clear();
    catalog.release();
    if (!path)
        return;
    const IniFile ini(path);
    if (ini.errorLine == -1)
        return;
    if (ini.errorLine > 0) {
        alert_format(ask, "%s: Syntax error in line %d", path, static_cast<int>(ini.errorLine));
        return;
    }
    readValues(ini, values);
    readReturns(ini, path, returns, ask);
    readCatalog(ini, path, catalog, ask);
    text = ini.get("text", "template", "");
    readMenu(ini, menu, selected, ask);
}

std::string decode_value_brackets(const std::string& value)
{
    return replaceAll(replaceAll(value, "(<(", '['), ")>)", ']');
}

void merge_test_values(std::map<std::string, std::string>& region_values,
                       const std::map<std::string, std::string>& test_values, bool dat_priority)
{
    for (const auto& entry : test_values) {
        // With x=1 in the region and x=2 in the test data, priority gives 2; otherwise emplace
        // leaves the existing 1 alone.
        if (dat_priority)
            region_values[entry.first] = decode_value_brackets(entry.second);
        else
            region_values.emplace(entry.first, decode_value_brackets(entry.second));
    }
}

} // namespace panelscope
