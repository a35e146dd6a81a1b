#pragma once

#include "file_question.h"

#include "viewer/testdata/dat_file_contents.h"

#include <FL/Fl_Text_Buffer.H>

#include <string>

class Fl_Double_Window;
class Fl_Input;
class Fl_Int_Input;
class Fl_Widget;

namespace panelscope {

class MapEdit;
class MenuEdit;
class ReturnEdit;

// The data file editor: writes and reads a dialog's test-data file through two tabs ("HTML
// Settings": catalog, variables, return table; "Templates": dialog text, menu entries, preselected
// entry) and a File menu. Built once by Tools/Data file editor and kept; Close hides it. Each
// command that needs a file asks `ask_file` and then acts on the path in a function of its own.
class DatFileEditor {
public:
    // Builds the window (not shown), titled "Untitled".
    DatFileEditor();
    // Deletes the window (the program keeps its editor to the end).
    ~DatFileEditor();
    DatFileEditor(const DatFileEditor&) = delete;
    DatFileEditor& operator=(const DatFileEditor&) = delete;

    void show();

    // File/New: after "Yes" to "Discard all input and create new document?", every field empty and
    // the document untitled; anything else changes nothing.
    static void new_cb(Fl_Widget* menu_bar, void* data);
    // File/Open: asks for a file, then open_path.
    void open_file();
    // Reads a test-data file into the fields; on failure (alerted) the fields and the file name
    // stay as they were.
    bool open_path(const std::string& path);
    // File/Save: writes the fields to the file; Save As while the document has no name.
    void write_file();
    // File/Save As: asks for a file name, then save_as_path.
    void save_as();
    // Makes `path` the document's file after "%s already exists, overwrite?" for an existing file,
    // and writes it; false when the user said no.
    bool save_as_path(const std::string& path);
    // File/Import Variables: asks for a dialog file, then import_variables_from.
    void import_variables();
    // Adds the variable names of a dialog file to the variables table with empty values (existing
    // rows keep theirs); alerts "Failed to open %s" when it cannot be read.
    bool import_variables_from(const std::string& path);

    // The fields as a test-data file holds them, and back.
    DatFileContents contents();
    void set_contents(const DatFileContents& contents);

    Fl_Double_Window* window = nullptr;
    Fl_Input* catalog = nullptr;
    MapEdit* variables = nullptr;
    ReturnEdit* returns = nullptr;
    MenuEdit* menu = nullptr;
    Fl_Int_Input* preselected = nullptr;
    Fl_Text_Buffer text{0, 1024};
    std::string file_name; // empty until the first open or save
    // The file chooser (the toolkit's native one; tests answer for the user).
    FileAsker ask_file = native_file_question;

private:
    void set_file_name(const std::string& path);
    static DatFileEditor& owner(Fl_Widget* menu_bar);
    static void open_cb(Fl_Widget* menu_bar, void* data);
    static void save_cb(Fl_Widget* menu_bar, void* data);
    static void save_as_cb(Fl_Widget* menu_bar, void* data);
    static void import_cb(Fl_Widget* menu_bar, void* data);
    static void close_cb(Fl_Widget* menu_bar, void* data);
};

// The text after the last '/' or '\' of a path, the whole path when it has neither.
std::string file_name_part(const std::string& path);

// The process's data file editor, null until Tools/Data file editor made it.
DatFileEditor* data_file_editor();
// Tools/Data file editor: makes the editor on the first call, then shows it.
DatFileEditor& open_data_file_editor();

} // namespace panelscope
