// The data file editor's window (built, not shown): its File actions on real files, the questions
// it asks (answered by an AskRecorder and a scripted file asker) and its layout.
#include "viewer/tools/dat_file_editor.h"

#include "../ask_recorder.h"
#include "support/fresh_process.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"
#include "tools_x11_support.h"
#include "viewer/tools/map_edit.h"
#include "viewer/tools/menu_edit.h"
#include "viewer/tools/return_edit.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;

// Answers the editor's file questions from a script (nothing = cancelled) and writes them down.
struct ScriptedFiles {
    // Questions are kept in the order asked, cancelled ones too, so a test can check both how many
    // were asked and what each contained.
    std::vector<FileQuestion> asked;
    std::deque<std::optional<std::string>> answers;

    // The returned function captures this, so the ScriptedFiles must stay in place and outlive an
    // editor that holds it. The fixture declares files before editor for that reason: members are
    // destroyed in reverse order.
    FileAsker asker()
    {
        return [this](const FileQuestion& q) -> std::optional<std::string> {
            // Recorded before an answer is looked for, so a question that ends up cancelled still
            // counts in asked.
            asked.push_back(q);
            if (answers.empty())
                return std::nullopt;
            // Copied before pop_front(), because front() is a reference into the element that
            // pop_front() destroys.
            std::optional<std::string> a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

// An editor with the recorder installed as the viewer's boxes.
struct EditorFixture : ::testing::Test {
    EditorFixture()
    {
        set_viewer_ask(&ask);
        editor.ask_file = files.asker();
    }
    // The destructor body runs before the members are destroyed, so the viewer is detached from
    // ask while the recorder still exists.
    ~EditorFixture() override { set_viewer_ask(nullptr); }

    // The cast is unchecked and relies on the menu bar being the window's first child. The tabs
    // are the second, which MenuAndLayout relies on in the same way.
    Fl_Menu_Bar& bar() { return *static_cast<Fl_Menu_Bar*>(editor.window->child(0)); }
    // Runs a File menu entry as a pick would.
    void pick(const char* entry)
    {
        // The entry is looked up by its full label path, with the '&' marks and the trailing "
        // ..." included. A failed ASSERT leaves only this helper, and the calling test carries on,
        // so its later checks fail as well.
        const Fl_Menu_Item* item = bar().find_item(entry);
        ASSERT_NE(item, nullptr) << entry;
        bar().picked(item);
    }
    // A window label may be null, and building a std::string from a null pointer is undefined,
    // hence the empty string instead.
    std::string title() const { return editor.window->label() ? editor.window->label() : ""; }

    qortest::AskRecorder ask;
    ScriptedFiles files;
    DatFileEditor editor;
    qortest::TempDir dir;
};

// Flattens the rows in their order, so one string comparison covers order, value, text and options
// together. The row {"3", " Three", "1"} gives "3[ Three]1;", where the brackets make the leading
// blank visible.
std::string rowsText(const std::vector<MenuRow>& rows)
{
    std::string out;
    for (const MenuRow& r : rows)
        out += r.value + "[" + r.text + "]" + r.options + ";";
    return out;
}

// Fills the fields with values that are awkward to store: a line break and backslashes in
// variables, a line break in the text, a leading blank in a menu text, and menu entries out of
// numeric order. The file name is left alone, so a new document is still untitled afterwards.
void fill(DatFileEditor& editor)
{
    editor.catalog->value("de.ctlg");
    editor.variables->set_values({{"amount", "12,50"}, {"multi", "line1\nline2"}, {"path", "C:\\dir\\x"}});
    editor.returns->set_returns({{"0", "ok.html"}, {"-1", "cancel.html"}});
    editor.text.text("Dear <?var name?>,\nline two");
    editor.menu->set_entries({{"3", " Three", "1"}, {"1", "One", ""}});
    editor.preselected->value("1");
}

// Follows one document through a cancelled save, a first save, a save under its known name and a
// reopening in a second editor. The steps build on each other: files.asked keeps growing, so the
// expected counts 1, 2 and 3 depend on the order of the calls.
TEST_F(EditorFixture, SaveOnANewDocumentAsksForANameThenWritesWhatOpenReadsBack)
{
    fill(editor);
    // a cell still being edited is committed by the save
    editor.variables->start_edit(0, 1);
    // The text goes straight into the open cell's input with no key that would end the edit. The
    // file can only show amount=99,00 instead of 12,50 if saving commits the cell first.
    editor.variables->input->value("99,00");

    // cancelled: nothing written, still untitled
    pick("&File/&Save");
    // The script holds no answers yet, so this first question was recorded and then cancelled.
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_STREQ(files.asked[0].title, "Save file");
    EXPECT_STREQ(files.asked[0].filter, "Data file\t*.dat\nAll files\t*");
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].preset, "");
    EXPECT_EQ(editor.file_name, "");
    EXPECT_EQ(title(), "Untitled");

    const std::string path = dir.path() + "/dlg.dat";
    files.answers.push_back(path);
    pick("&File/&Save");
    EXPECT_EQ(editor.file_name, path);
    EXPECT_EQ(title(), "dlg.dat");
    // Return keys come out in string order, so "-1" precedes "0", while menu entries keep their
    // given order, 3 before 1. Entry 1 has empty options and therefore gets no 1_opt line. A line
    // break in the text becomes a blank, but in a variable it is written as \n with backslashes
    // doubled, so only the variable can get it back.
    EXPECT_EQ(qortest::readFile(path), "[catalog]\nfile=de.ctlg\n\n"
                                       "[return]\n-1=cancel.html\n0=ok.html\n\n"
                                       "[template_menu]\n3= Three\n3_opt=1\n1=One\nselected=1\n\n"
                                       "[text]\ntemplate=Dear <?var name?>, line two\n\n"
                                       "[value]\namount=99,00\nmulti=line1\\nline2\npath=C:\\\\dir\\\\x\n\n");
    // a named document saves without asking
    editor.catalog->value("en.ctlg");
    pick("&File/&Save");
    // Still two questions, the cancelled one and the answered one, so the save just made asked
    // nothing.
    EXPECT_EQ(files.asked.size(), 2u);
    EXPECT_NE(qortest::readFile(path).find("file=en.ctlg"), std::string::npos);

    // a second editor opens it: every field as written (the text on one line)
    DatFileEditor other;
    // Both editors share one script, so the question from this one is number three in files.asked.
    // The local editor is destroyed before the fixture's files, which keeps the captured pointer
    // valid.
    other.ask_file = files.asker();
    files.answers.push_back(path);
    other.open_file();
    ASSERT_EQ(files.asked.size(), 3u);
    EXPECT_STREQ(files.asked[2].title, "Open file");
    EXPECT_STREQ(files.asked[2].filter, "Data file\t*.dat\nAll files\t*");
    EXPECT_FALSE(files.asked[2].save);
    // An editor that has no file name yet starts looking in the current directory.
    EXPECT_EQ(files.asked[2].directory, ".");
    EXPECT_EQ(other.file_name, path);
    EXPECT_STREQ(other.window->label(), "dlg.dat");
    const DatFileContents read = other.contents();
    EXPECT_EQ(read.catalog, "en.ctlg");
    EXPECT_EQ(read.variables,
              (Values{{"amount", "99,00"}, {"multi", "line1\nline2"}, {"path", "C:\\dir\\x"}}));
    EXPECT_EQ(read.returns, (Values{{"0", "ok.html"}, {"-1", "cancel.html"}}));
    EXPECT_EQ(read.text, "Dear <?var name?>, line two");
    EXPECT_EQ(rowsText(read.menu), "3[ Three]1;1[One];");
    EXPECT_EQ(read.selected, "1");
    // the next open starts in the file's directory
    other.open_file();
    // No answer is left, so this second open is cancelled, but the directory it would have started
    // in has been recorded.
    EXPECT_EQ(files.asked.back().directory, dir.path());
    // No box came up at all: the first save went to a path that did not exist, and saving a
    // document again under its own name needs no overwrite question.
    EXPECT_TRUE(ask.shown.empty());
}

// Discarding is tied to the answer 0. The values are compared with a snapshot taken after the
// save, so a partial reset on "No" would show up in one of the fields.
TEST_F(EditorFixture, NewAsksAndOnlyYesEmptiesTheDocument)
{
    const std::string path = dir.path() + "/dlg.dat";
    fill(editor);
    // Saving first gives the document a name and a title, so the test can also see whether they
    // are kept or reset.
    ASSERT_TRUE(editor.save_as_path(path));
    const DatFileContents before = editor.contents();

    // "No" and a closed box change nothing
    ask.answers = {1, -1};
    pick("&File/&New");
    pick("&File/&New");
    ASSERT_EQ(ask.shown.size(), 2u);
    EXPECT_EQ(ask.shown[0], "choice: Discard all input and create new document?");
    // The answers are indexes into this list: 0 is "Yes", 1 is "No", and -1 stands for a box
    // closed without a choice.
    EXPECT_EQ(ask.buttons[0], (std::vector<std::string>{"Yes", "No"}));
    const DatFileContents kept = editor.contents();
    EXPECT_EQ(kept.catalog, before.catalog);
    EXPECT_EQ(kept.variables, before.variables);
    EXPECT_EQ(kept.returns, before.returns);
    EXPECT_EQ(kept.text, before.text);
    EXPECT_EQ(rowsText(kept.menu), rowsText(before.menu));
    EXPECT_EQ(kept.selected, before.selected);
    EXPECT_EQ(editor.file_name, path);
    EXPECT_EQ(title(), "dlg.dat");

    ask.answers = {0};
    pick("&File/&New");
    const DatFileContents emptied = editor.contents();
    EXPECT_EQ(emptied.catalog, "");
    EXPECT_TRUE(emptied.variables.empty());
    EXPECT_TRUE(emptied.returns.empty());
    EXPECT_EQ(emptied.text, "");
    EXPECT_TRUE(emptied.menu.empty());
    EXPECT_EQ(emptied.selected, "");
    // An emptied table still shows one blank row for input, although contents() reports no
    // variables.
    EXPECT_EQ(editor.variables->rows(), 1);
    EXPECT_EQ(editor.file_name, "");
    EXPECT_EQ(title(), "Untitled");
}

// Save As asks two questions in turn, first for the file and then whether to overwrite it. The
// document may take the new name only after both have been answered positively.
TEST_F(EditorFixture, SaveAsOverAnExistingFileAsksFirst)
{
    const std::string path = dir.write("old.dat", "[text]\ntemplate=old\n");
    fill(editor);
    // "No" and a closed box keep the file and the document's name
    ask.answers = {1, -1};
    // Two answers for two picks: each pick gets the path of the existing file and then fails at
    // the overwrite question.
    files.answers = {path, path};
    pick("&File/Save &As ...");
    pick("&File/Save &As ...");
    EXPECT_EQ(ask.shown, (std::vector<std::string>{"choice: " + path + " already exists, overwrite?",
                                                   "choice: " + path + " already exists, overwrite?"}));
    EXPECT_EQ(qortest::readFile(path), "[text]\ntemplate=old\n");
    EXPECT_EQ(editor.file_name, "");

    ask.answers = {0};
    files.answers = {path};
    pick("&File/Save &As ...");
    // The preset is still empty because the two refused attempts did not give the document a name.
    EXPECT_EQ(files.asked.back().preset, "");
    EXPECT_EQ(editor.file_name, path);
    EXPECT_EQ(title(), "old.dat");
    EXPECT_NE(qortest::readFile(path).find("template=Dear"), std::string::npos);
    // the next Save As offers the current name
    pick("&File/Save &As ...");
    // The script is used up, so this pick is cancelled once its preset has been recorded, and no
    // further overwrite question follows.
    EXPECT_EQ(files.asked.back().preset, path);
}

// A file that cannot be opened and one that cannot be parsed must both leave the name, title and
// fields as they were.
TEST_F(EditorFixture, OpenFailuresKeepTheDocument)
{
    const std::string path = dir.path() + "/keep.dat";
    fill(editor);
    ASSERT_TRUE(editor.save_as_path(path));
    const std::string broken = dir.write("broken.dat", "[value]\nno equals sign here\n");
    const std::string missing = dir.path() + "/missing.dat";
    files.answers = {missing, broken};
    pick("&File/&Open ...");
    pick("&File/&Open ...");
    EXPECT_EQ(ask.alerts(),
              (std::vector<std::string>{"Cannot open file " + missing, broken + ": Syntax error in line 2"}));
    EXPECT_EQ(editor.file_name, path);
    EXPECT_EQ(title(), "keep.dat");
    EXPECT_EQ(editor.contents().catalog, "de.ctlg");
    EXPECT_EQ(editor.contents().variables.size(), 3u);
}

TEST_F(EditorFixture, ImportVariablesAddsTheNamesOfADialog)
{
    // "total" also occurs in the dialog and must keep its 5,00. "other" does not occur there and
    // must not be dropped.
    editor.variables->set_values({{"total", "5,00"}, {"other", "x"}});
    const std::string dialog = dir.write(
        "pay.html", "<html><body>\n<input type='text' name='amount'>\t<p>Total: <?var total?></p>\r\n"
                    "<input name='<?var fld?>'><?barcodevar qr-m code?></body></html>");
    files.answers = {dialog};
    pick("&File/&Import Variables ...");
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_STREQ(files.asked[0].title, "Select file");
    EXPECT_STREQ(files.asked[0].filter, "Data file\t*.html\nAll files\t*");
    EXPECT_FALSE(files.asked[0].save);
    Values values;
    editor.variables->get_values(values);
    // Two variables existed and the dialog adds amount, fld and code with empty values, which
    // makes five. With the blank input row at the end the table then has six rows.
    EXPECT_EQ(values, (Values{{"amount", ""}, {"code", ""}, {"fld", ""}, {"other", "x"}, {"total", "5,00"}}));
    // sorted by name in the table, the empty row last
    ASSERT_EQ(editor.variables->model.rows.size(), 6u);
    EXPECT_EQ(editor.variables->model.rows[0].name, "amount");
    EXPECT_EQ(editor.variables->rows(), 6);
    EXPECT_TRUE(ask.shown.empty());
}

TEST_F(EditorFixture, ImportReportsAnUnmatchedBracketAndKeepsTheNamesFound)
{
    // The input tag is complete, but the last '>' closes only the instruction and leaves "<p"
    // open. Both names are still found before the imbalance is noticed.
    const std::string dialog = dir.write("bad.html", "<input name=b><p <?var a?>");
    testing::internal::CaptureStderr();
    // An unmatched bracket is a warning on stderr, not a failure: the import returns true and
    // shows no box. The alerts checked further down therefore contain only the file that could not
    // be opened.
    EXPECT_TRUE(editor.import_variables_from(dialog));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unmatched '<'/'>'\n");
    Values values;
    editor.variables->get_values(values);
    EXPECT_EQ(values, (Values{{"a", ""}, {"b", ""}}));

    const std::string missing = dir.path() + "/none.html";
    EXPECT_FALSE(editor.import_variables_from(missing));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to open " + missing});
    editor.variables->get_values(values);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(EditorFixture, MenuAndLayout)
{
    struct Entry {
        const char* path;
        int shortcut;
        bool divider;
    };
    const Entry entries[] = {
        {"&File/&New", FL_CTRL + 'n', false},
        {"&File/&Open ...", FL_CTRL + 'o', false},
        {"&File/&Save", FL_CTRL + 's', false},
        {"&File/Save &As ...", FL_CTRL + 'a', true},
        {"&File/&Import Variables ...", FL_CTRL + 'i', true},
        {"&File/&Close", FL_CTRL + 'c', false},
    };
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        const Fl_Menu_Item* item = bar().find_item(entries[i].path);
        ASSERT_NE(item, nullptr) << "entry " << i;
        EXPECT_EQ(item->shortcut(), entries[i].shortcut) << "entry " << i;
        EXPECT_EQ((item->flags & FL_MENU_DIVIDER) != 0, entries[i].divider) << "entry " << i;
    }

    struct Box {
        const Fl_Widget* widget;
        int x, y, w, h;
        const char* label;
    };
    Fl_Tabs* tabs = static_cast<Fl_Tabs*>(editor.window->child(1));
    // Positions inside the tabs are relative to the window, as FLTK groups have no origin of their
    // own. The bar takes 25 of the 600 pixels and leaves 575 to the tabs; their pages start
    // another 25 lower, at 50, and are 550 high.
    const Box boxes[] = {
        {editor.window, 0, 0, 360, 600, "Untitled"},
        {&bar(), 0, 0, 360, 25, nullptr},
        {tabs, 0, 25, 360, 575, nullptr},
        {tabs->child(0), 0, 50, 360, 550, "HTML Settings"},
        {editor.catalog, 75, 60, 275, 25, "Catalog"},
        {editor.variables, 10, 120, 340, 260, "Variables"},
        {editor.returns, 10, 415, 340, 175, "Load file on dialog return"},
        {tabs->child(1), 0, 50, 360, 550, "Templates"},
        {editor.menu, 10, 280, 340, 275, "Menu entries"},
        {editor.preselected, 185, 565, 70, 25, "Preselected menu entry"},
    };
    for (size_t i = 0; i < sizeof boxes / sizeof boxes[0]; ++i) {
        const Box& b = boxes[i];
        EXPECT_EQ(b.widget->x(), b.x) << "box " << i;
        EXPECT_EQ(b.widget->y(), b.y) << "box " << i;
        EXPECT_EQ(b.widget->w(), b.w) << "box " << i;
        EXPECT_EQ(b.widget->h(), b.h) << "box " << i;
        // EXPECT_STREQ treats two null pointers as equal, so the bar and the tabs can be listed
        // with a null label.
        EXPECT_STREQ(b.widget->label(), b.label) << "box " << i;
    }
    // With the tabs as the resizable child, extra height goes to them and the menu bar keeps its
    // own.
    EXPECT_EQ(editor.window->resizable(), tabs);
    // the toolkit's default label font and colour
    EXPECT_EQ(editor.catalog->labelfont(), FL_HELVETICA);
    EXPECT_EQ(editor.catalog->labelcolor(), FL_FOREGROUND_COLOR);
    EXPECT_EQ(editor.variables->labelfont(), FL_HELVETICA);
}

// Drives the shown window with real clicks and keys, so it also covers focus and shortcut
// handling, which picking menu entries directly bypasses.
TEST_F(EditorFixture, ShortcutsOnTheScreen)
{
    // the Tools entry's editor, if an earlier case made it, is another one
    const DatFileEditor* const fromTheMenu = data_file_editor();
    toolstest::EventCounter counter;
    ASSERT_TRUE(qortest::show_and_wait(*editor.window));
    Fl_Window& window = *editor.window;
    ASSERT_TRUE(toolstest::click(window, editor.catalog->x() + 10, editor.catalog->y() + 10));
    ASSERT_TRUE(toolstest::type(window, "fr.ctlg"));
    ASSERT_TRUE(toolstest::click(window, toolstest::cell_x(*editor.variables, 0),
                                 toolstest::cell_y(*editor.variables, 0)));
    ASSERT_TRUE(toolstest::type(window, "amount"));
    // Tab commits the name and moves to the value cell of the same row. No key follows the value
    // typed next, so that cell is still open when Ctrl+S arrives.
    ASSERT_TRUE(toolstest::keys(window, "Tab"));
    ASSERT_TRUE(toolstest::type(window, "7,50"));

    // Ctrl+S on a new document asks for a name first; the pending cell is saved too
    const std::string path = dir.path() + "/keys.dat";
    files.answers = {path};
    ASSERT_TRUE(toolstest::keys(window, "ctrl+s"));
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_STREQ(files.asked[0].title, "Save file");
    // Only the sections that have content are written; the returns, menu and text were left empty
    // and are absent.
    EXPECT_EQ(qortest::readFile(path), "[catalog]\nfile=fr.ctlg\n\n[value]\namount=7,50\n\n");
    EXPECT_STREQ(window.label(), "keys.dat");

    // Ctrl+N answered "No" keeps everything; Ctrl+C closes the window
    ask.answers = {1};
    ASSERT_TRUE(toolstest::keys(window, "ctrl+n"));
    EXPECT_EQ(ask.shown, std::vector<std::string>{"choice: Discard all input and create new document?"});
    EXPECT_STREQ(editor.catalog->value(), "fr.ctlg");
    EXPECT_EQ(editor.file_name, path);
    ASSERT_TRUE(toolstest::keys(window, "ctrl+c"));
    EXPECT_FALSE(window.shown());
    EXPECT_EQ(data_file_editor(), fromTheMenu);
}

TEST(DataFileEditorMenu, MadeOnceAndShownAgain)
{
    // the editor is made once per process
    if (!qortest::freshProcess())
        return;
    // Holds only while nothing in this process has opened the editor, which is why the case
    // depends on a fresh process.
    EXPECT_EQ(data_file_editor(), nullptr);
    DatFileEditor& editor = open_data_file_editor();
    EXPECT_EQ(data_file_editor(), &editor);
    ASSERT_TRUE(qortest::show_and_wait(*editor.window));
    editor.catalog->value("kept");
    editor.window->hide();
    // Hiding the window does not destroy the editor: reopening returns the same object, and the
    // catalog typed before is still there although it was not saved.
    EXPECT_EQ(&open_data_file_editor(), &editor);
    EXPECT_TRUE(editor.window->shown());
    EXPECT_STREQ(editor.catalog->value(), "kept");
}

// Both '/' and '\' separate directories, and the last of either kind counts: "dir\sub/x.dat" gives
// "x.dat". A path ending in a separator has an empty file part.
TEST(FileNamePart, Table)
{
    struct Case {
        const char* path;
        const char* part;
    };
    const Case cases[] = {
        {"/home/u/dlg.dat", "dlg.dat"},
        {"C:\\dlg\\menu.dat", "menu.dat"},
        {"dir\\sub/x.dat", "x.dat"},
        {"plain.dat", "plain.dat"},
        {"/dir/", ""},
        {"", ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(file_name_part(cases[i].path), cases[i].part) << "case " << i;
}

} // namespace
