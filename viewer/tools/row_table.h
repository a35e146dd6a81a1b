#pragma once

#include "kbd_nav_widget.h"

#include <FL/Fl_Table.H>

#include <string>
#include <vector>

namespace panelscope {

// What the three table editors share: an Fl_Table over a row model of qorviewer (ReturnRows,
// MapRows or MenuRows) whose last row is the empty row for new entries, hidden input fields moved
// over a cell to edit it, keyboard navigation between the cells and the commit step of the model.
// Column 0 is the key column. Main thread only.
template <class Model> class RowTable : public Fl_Table {
public:
    using Row = typename decltype(Model::rows)::value_type;

    ~RowTable() override;

    // Opens the input field of the column on (row, col); nothing outside the rows or the editable
    // columns. A pending edit is committed first.
    void start_edit(int row, int col);
    // Commits when an input field is shown.
    void end_edit();
    // Stores the shown field's text into the edited cell under the model's rules and hides the field.
    void commit_edit();
    // Commits and opens the field dx cells across and dy rows down (wrapping, clamped to the first
    // and last cell); on the same cell again when the commit erased its row.
    void move_edit(int dx, int dy);
    // Commits a pending edit, then leaves one empty row.
    void clear() override;
    // The toolkit's table, except that a key with Ctrl, Alt or Meta that the input field left is
    // left to the window's shortcuts (File/Save while a cell is open) instead of being taken here.
    int handle(int event) override;

    Model model;
    int edit_row = 0;
    int edit_col = 0;

protected:
    RowTable(int x, int y, int w, int h, const char* label);

    // The input field that edits column `col`, and every field of the table.
    virtual Fl_Input* field_for(int col) const = 0;
    virtual std::vector<Fl_Input*> fields() const = 0;
    // The header text of a column.
    virtual const char* header(int col) const = 0;
    // A push on a cell (start_edit; MenuEdit also holds its move cells).
    virtual void cell_pushed(int row, int col);

    // A hidden input field inside the table, wired to this table.
    template <class Input> KbdNavWidget<Input>* make_field();
    // Two columns, the key a third of the inner width and the text two thirds.
    void key_and_text_columns();
    // The toolkit's row count from the model, and a redraw: after every change of the rows.
    void rows_changed();
    // The field over a cell, with the table scrolled so that the whole cell shows.
    void place_field(Fl_Input* field, int row, int col);
    // The box and text of an ordinary cell or of a column header.
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;

    static void table_cb(Fl_Widget* widget, void* data);
    static void input_cb(Fl_Widget* widget, void* table);
    static void nav_cb(void* table, int dx, int dy);
};

} // namespace panelscope
