#pragma once

#include <map>
#include <string>

class Fl_Check_Button;
class Fl_Double_Window;
class Fl_Widget;

namespace panelscope {

class MapEdit;

// The Value Editor: the current region's values in a MapEdit, and whether the values of a
// dialog's test data may overwrite them. Built once by Tools/Value editor and kept; Close hides it.
class ValueEditor {
public:
    // Builds the window (not shown).
    ValueEditor();
    // Deletes the window (the program keeps its editor to the end).
    ~ValueEditor();
    ValueEditor(const ValueEditor&) = delete;
    ValueEditor& operator=(const ValueEditor&) = delete;

    // "Clear": one empty row, a pending edit committed first.
    static void clear_cb(Fl_Widget* button, void* editor);
    // "Close": hides the window.
    static void close_cb(Fl_Widget* button, void* editor);

    Fl_Double_Window* window = nullptr;
    Fl_Check_Button* priority = nullptr; // "Values from *.dat files have priority", unchecked at first
    MapEdit* table = nullptr;
};

// The process's value editor, null until Tools/Value editor made it.
ValueEditor* value_editor();
// Tools/Value editor: makes the editor on the first call, loaded with `current_values` (the
// current region's values), and shows it; later calls only show it again, rows as they are.
ValueEditor& open_value_editor(const std::map<std::string, std::string>& current_values);

// What the other windows do with the editor, each only while it exists (shown or hidden):
// The table's named rows become `values` (a region's values before a dialog, a result or a change
// of region); false, `values` untouched, without an editor.
bool take_editor_values(std::map<std::string, std::string>& values);
// The table shows `values` (after a merge, for the newly chosen region, for an application).
void show_editor_values(const std::map<std::string, std::string>& values);
// Whether a dialog's test data overwrites values the region has: without an editor, while its
// window is hidden, or with the priority box checked.
bool dat_values_have_priority();
// A dialog's test data merged into its region's values through the editor: the table's rows first
// become the region's values, the test values are merged (decoded, under the priority rule), and
// the table shows the result when there were test values.
void merge_dat_values(std::map<std::string, std::string>& region_values,
                      const std::map<std::string, std::string>& dat_values);

} // namespace panelscope
