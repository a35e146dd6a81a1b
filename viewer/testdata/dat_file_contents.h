#pragma once

#include "menu_rows.h"

#include <map>
#include <string>
#include <vector>

namespace panelscope {

class Ask;

// What the data file editor holds of a test-data file, as text: the editor's fields without its
// window.
struct DatFileContents {
    std::string catalog;                          // "catalog"/"file", not loaded
    std::map<std::string, std::string> variables; // "value", escapes decoded
    std::map<std::string, std::string> returns;   // "return" as text pairs, keys not checked
    std::string text;                             // "text"/"template"
    std::vector<MenuRow> menu;                    // one row per menu line: key text, text, options text
    std::string selected;                         // "template_menu"/"selected", empty when missing
};

// The editor's reading of a test-data file into `contents`. An unreadable file alerts "Cannot open
// file %s", one with a syntax error "%s: Syntax error in line %d"; both give false and leave
// `contents` as it was.
bool open_dat_file(const std::string& path, DatFileContents& contents, Ask& ask);

// Writes `contents` to `path` as the viewer reads it: sections in name order, "value" with C
// escapes (leading and trailing blanks as "\040", so that they survive the reader's trimming),
// "return" as the table holds it, the text template on one line, the menu in table order with
// each "_opt" line after its entry and "selected" last. A name or value the file format cannot
// hold (a line break in a value; in a key "=", a tab, a leading "[" or ";", blanks at its ends), or a
// failed write, alerts "Failed to write %s\n" and leaves the old file as it was.
bool write_dat_file(const std::string& path, const DatFileContents& contents, Ask& ask);

} // namespace panelscope
