/*
 * Keeps one lazily built window whose table holds an editable copy of a region's values. Other
 * code pulls that copy into its map before using it and pushes the map back after changing it;
 * merge_dat_values runs the whole cycle. Hiding the window changes only which side wins a merge:
 * its rows are still taken.
 */
#include "value_editor.h"

#include "map_edit.h"

#include "viewer/testdata/dat_file.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>

namespace panelscope {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 320;

// Made on first use and kept to the end of the process (never deleted: at exit the toolkit's
// display may already be gone).
ValueEditor* theEditor = nullptr;

} // namespace

ValueEditor::ValueEditor()
{
    const int w = kWidth;
    const int h = kHeight;
    // Constructing the window makes it the current FLTK group, so the widgets created up to end()
    // become its children.
    window = new Fl_Double_Window(w, h, "Value Editor");
    priority = new Fl_Check_Button(10, 10, w - 20, 20, "Values from *.dat files have priority");
    priority->down_box(FL_DOWN_BOX);
    priority->value(0);
    table = new MapEdit(10, 40, w - 20, h - 80);
    auto* clear = new Fl_Button(10, h - 30, w / 4 - 20, 20, "Clear");
    clear->callback(clear_cb, this);
    // With w = 320 this spans x 250 to 310, ending flush with the table's right edge.
    auto* close = new Fl_Button(w * 3 / 4 + 10, h - 30, w / 4 - 20, 20, "Close");
    close->callback(close_cb, this);
    window->end();
    window->resizable(table);
}

ValueEditor::~ValueEditor()
{
    // Deletes the child widgets too, so they must not be deleted separately.
    delete window;
}

void ValueEditor::clear_cb(Fl_Widget*, void* editor)
{
    static_cast<ValueEditor*>(editor)->table->clear();
}

void ValueEditor::close_cb(Fl_Widget*, void* editor)
{
    static_cast<ValueEditor*>(editor)->window->hide();
}

ValueEditor* value_editor()
{
    return theEditor;
}

ValueEditor& open_value_editor(const std::map<std::string, std::string>& current_values)
{
    if (!theEditor) {
        theEditor = new ValueEditor();
        theEditor->table->set_values(current_values);
    }
    theEditor->window->show();
    return *theEditor;
}

bool take_editor_values(std::map<std::string, std::string>& values)
{
    ValueEditor* editor = value_editor();
    if (!editor)
        return false;
    editor->table->get_values(values);
    return true;
}

void show_editor_values(const std::map<std::string, std::string>& values)
{
    if (ValueEditor* editor = value_editor())
        editor->table->set_values(values);
}

bool dat_values_have_priority()
{
    const ValueEditor* editor = value_editor();
    // The null test must come first, as the other two dereference the editor.
    return !editor || !editor->window->shown() || editor->priority->value() != 0;
}

void merge_dat_values(std::map<std::string, std::string>& region_values,
                      const std::map<std::string, std::string>& dat_values)
{
    // Must precede the merge, or edits made in the table would be missing from it and then
    // overwritten by the refresh below.
    take_editor_values(region_values);
    merge_test_values(region_values, dat_values, dat_values_have_priority());
    if (!dat_values.empty())
        show_editor_values(region_values);
}

} // namespace panelscope
