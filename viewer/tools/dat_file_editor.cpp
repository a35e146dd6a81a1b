/*
 * Runs the window that edits a test-data file. Menu callbacks find their editor through the
 * window's user data; for opening, saving under a new name and importing, one method asks for a
 * path and a second one does the work with it. Between file and widgets the data travels as
 * DatFileContents: open_dat_file fills one for set_contents, and contents() collects one for
 * write_dat_file. An empty file_name marks a document without a file, which makes a save ask for a
 * name first.
 */
#include "dat_file_editor.h"

#include "map_edit.h"
#include "menu_edit.h"
#include "return_edit.h"

#include "common/base/format.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "viewer/files/ask.h"
#include "viewer/testdata/template_variables.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Editor.H>

#include <sys/stat.h>

#include <cstdlib>

namespace panelscope {

namespace {

constexpr const char* kUntitled = "Untitled";
// Each line is a label, a tab and the pattern it stands for.
constexpr const char* kDataFileFilter = "Data file\t*.dat\nAll files\t*";
constexpr const char* kDialogFileFilter = "Data file\t*.html\nAll files\t*";
// A dialog file to import is read whole; beyond this it is refused as unreadable.
constexpr size_t kMaxDialogFileBytes = size_t(64) << 20;

// Made on first use and kept to the end of the process.
DatFileEditor* theEditor = nullptr;

} // namespace

// Accepts both kinds of slash: "data/a.dat" gives "a.dat", a path without a slash comes back
// whole, and one that ends in a slash gives empty text.
std::string file_name_part(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

DatFileEditor::DatFileEditor()
{
    window = new Fl_Double_Window(360, 600, kUntitled);
    // The menu callbacks get no data of their own, so owner() depends on this pointer.
    window->user_data(this);

    auto* bar = new Fl_Menu_Bar(0, 0, 360, 25);
    bar->add("&File/&New", FL_CTRL + 'n', new_cb);
    bar->add("&File/&Open ...", FL_CTRL + 'o', open_cb);
    bar->add("&File/&Save", FL_CTRL + 's', save_cb);
    bar->add("&File/Save &As ...", FL_CTRL + 'a', save_as_cb, nullptr, FL_MENU_DIVIDER);
    bar->add("&File/&Import Variables ...", FL_CTRL + 'i', import_cb, nullptr, FL_MENU_DIVIDER);
    bar->add("&File/&Close", FL_CTRL + 'c', close_cb);

    // FLTK puts each new widget into the group that is still open. The order of constructors and
    // end() calls therefore decides the nesting: without settings->end() the second tab would land
    // inside the first.
    auto* tabs = new Fl_Tabs(0, 25, 360, 575);
    auto* settings = new Fl_Group(0, 50, 360, 550, "HTML Settings");
    catalog = new Fl_Input(75, 60, 275, 25, "Catalog");
    variables = new MapEdit(10, 120, 340, 260, "Variables");
    variables->align(FL_ALIGN_TOP_LEFT);
    returns = new ReturnEdit(10, 415, 340, 175, "Load file on dialog return");
    returns->align(FL_ALIGN_TOP_LEFT);
    settings->end();

    // Covers the same area as the first group, since the tabs show one of them at a time.
    auto* templates = new Fl_Group(0, 50, 360, 550, "Templates");
    auto* editor = new Fl_Text_Editor(10, 75, 340, 170, "Dialog text");
    editor->align(FL_ALIGN_TOP_LEFT);
    editor->buffer(&text);
    // Wraps at the widget's edge for display alone; no line breaks enter the buffer, so none reach
    // the saved text.
    editor->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    menu = new MenuEdit(10, 280, 340, 275, "Menu entries");
    menu->align(FL_ALIGN_TOP_LEFT);
    preselected = new Fl_Int_Input(185, 565, 70, 25, "Preselected menu entry");
    templates->end();

    tabs->end();
    window->end();
    window->resizable(tabs);
}

DatFileEditor::~DatFileEditor()
{
    // the text editor must let go of the buffer, a member destroyed after this body
    delete window;
}

void DatFileEditor::show()
{
    window->show();
}

// Valid just for widgets inside an editor window, because the user data is cast without a check.
DatFileEditor& DatFileEditor::owner(Fl_Widget* menu_bar)
{
    return *static_cast<DatFileEditor*>(menu_bar->window()->user_data());
}

void DatFileEditor::set_file_name(const std::string& path)
{
    file_name = path;
    // copy_label makes the window keep its own copy. That is needed because the string from
    // file_name_part is gone at the end of this statement, and plain label() would store just the
    // pointer.
    window->copy_label(path.empty() ? kUntitled : file_name_part(path).c_str());
}

DatFileContents DatFileEditor::contents()
{
    DatFileContents out;
    out.catalog = catalog->value();
    variables->get_values(out.variables);
    returns->get_returns(out.returns);
    // The buffer returns a copy allocated with malloc that belongs to the caller, hence the free
    // below once the string has been taken.
    char* dialog_text = text.text();
    out.text = dialog_text;
    std::free(dialog_text);
    menu->get_entries(out.menu);
    out.selected = preselected->value();
    return out;
}

// Replaces the content of every field, so default contents empty the whole editor. The file name
// is not touched; callers set it themselves.
void DatFileEditor::set_contents(const DatFileContents& in)
{
    catalog->value(in.catalog.c_str());
    variables->set_values(in.variables);
    returns->set_returns(in.returns);
    text.text(in.text.c_str());
    menu->set_entries(in.menu);
    preselected->value(in.selected.c_str());
}

void DatFileEditor::new_cb(Fl_Widget* menu_bar, void*)
{
    DatFileEditor& editor = owner(menu_bar);
    // The answer is the index of the button, so 0 is "Yes" and anything else keeps the input.
    if (viewer_ask().choice("Discard all input and create new document?", {"Yes", "No"}) != 0)
        return;
    editor.set_contents(DatFileContents());
    // Without a name the next save goes through save_as and cannot overwrite the file edited
    // before.
    editor.set_file_name("");
}

void DatFileEditor::open_file()
{
    FileQuestion question;
    question.title = "Open file";
    question.filter = kDataFileFilter;
    question.directory = qorhtml::dirName(file_name);
    if (const std::optional<std::string> path = ask_file(question))
        open_path(*path);
}

bool DatFileEditor::open_path(const std::string& path)
{
    // Read into a local first, so a file that fails to load leaves the fields and the file name as
    // they were.
    DatFileContents read;
    if (!open_dat_file(path, read, viewer_ask()))
        return false;
    set_file_name(path);
    set_contents(read);
    return true;
}

void DatFileEditor::write_file()
{
    // A save without a name comes back here through save_as_path, which has set file_name by then.
    if (file_name.empty()) {
        save_as();
        return;
    }
    write_dat_file(file_name, contents(), viewer_ask());
}

void DatFileEditor::save_as()
{
    FileQuestion question;
    question.title = "Save file";
    question.filter = kDataFileFilter;
    question.preset = file_name;
    question.save = true;
    if (const std::optional<std::string> path = ask_file(question))
        save_as_path(*path);
}

bool DatFileEditor::save_as_path(const std::string& path)
{
    // An empty path must stop here: write_file would take it for a missing name and open the file
    // question again.
    if (path.empty())
        return false;
    struct stat st;
    // A successful stat means that something exists at the path, even if it is the file being
    // edited. Saving to the known name through write_file does not ask.
    if (::stat(path.c_str(), &st) == 0) {
        std::string question;
        qorhtml::format(question, "%s already exists, overwrite?", path.c_str());
        // a closed box counts as "No": nothing is overwritten that the user did not agree to
        if (viewer_ask().choice(question, {"Yes", "No"}) != 0)
            return false;
    }
    // Must come before write_file, which takes its target from file_name.
    set_file_name(path);
    write_file();
    return true;
}

void DatFileEditor::import_variables()
{
    FileQuestion question;
    question.title = "Select file";
    question.filter = kDialogFileFilter;
    question.directory = qorhtml::dirName(file_name);
    if (const std::optional<std::string> path = ask_file(question))
        import_variables_from(*path);
}

bool DatFileEditor::import_variables_from(const std::string& path)
{
    std::string dialog_text;
    if (!qorhtml::readWholeFile(path, dialog_text, kMaxDialogFileBytes)) {
        alert_format(viewer_ask(), "Failed to open %s", path.c_str());
        return false;
    }
    // The table is read into a map, extended and written back whole. Names already present keep
    // their values, new ones arrive empty, and the rows end up sorted by name. A value typed
    // without a name is lost on the way, as get_values skips it.
    std::map<std::string, std::string> values;
    variables->get_values(values);
    import_template_variables(values, dialog_text);
    variables->set_values(values);
    return true;
}

void DatFileEditor::open_cb(Fl_Widget* menu_bar, void*)
{
    owner(menu_bar).open_file();
}

void DatFileEditor::save_cb(Fl_Widget* menu_bar, void*)
{
    owner(menu_bar).write_file();
}

void DatFileEditor::save_as_cb(Fl_Widget* menu_bar, void*)
{
    owner(menu_bar).save_as();
}

void DatFileEditor::import_cb(Fl_Widget* menu_bar, void*)
{
    owner(menu_bar).import_variables();
}

void DatFileEditor::close_cb(Fl_Widget* menu_bar, void*)
{
    // Hides the window without deleting the editor, so unsaved input is there again when it is
    // next shown.
    owner(menu_bar).window->hide();
}

// Null until open_data_file_editor has been called once.
DatFileEditor* data_file_editor()
{
    return theEditor;
}

// Later calls show the same editor with whatever it held, not a fresh document.
DatFileEditor& open_data_file_editor()
{
    if (!theEditor)
        theEditor = new DatFileEditor();
    theEditor->show();
    return *theEditor;
}

} // namespace panelscope
