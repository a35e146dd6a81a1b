/*
 * Edits the rows of a model in a toolkit table by laying a hidden input field over the chosen
 * cell. A push comes through table_cb and cell_pushed to start_edit, a navigation key through
 * nav_cb to move_edit, and both commit a cell still open before the next one opens. One field at
 * most is visible; edit_row and edit_col name its cell and keep their values after it is hidden,
 * which move_edit relies on. Code that changes the number of rows must call rows_changed, or the
 * table and the model disagree.
 */
#include "row_table.h"

#include "viewer/files/ask.h"
#include "viewer/testdata/map_rows.h"
#include "viewer/testdata/menu_rows.h"
#include "viewer/testdata/return_rows.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace panelscope {

namespace {

constexpr int kRowHeight = 25;
constexpr int kHeaderHeight = 25;
constexpr Fl_Font kCellFont = FL_HELVETICA;
constexpr Fl_Fontsize kCellFontSize = 14;

// Where the table must start (its first row or column) so that item `index`, at `at` with size
// `size` in a view from `view` of `extent` pixels, shows whole: the item itself when it lies before
// the view, the first of the items before it that fit with it when it reaches beyond; -1 when it
// shows already.
template <class SizeOf> int scroll_start(int index, int at, int size, int view, int extent, SizeOf size_of)
{
    if (at < view)
        return index;
    if (at + size <= view + extent)
        return -1;
    // Walks back from the item while the ones before it still fit. With an extent of 100 and rows
    // of 25, row 6 gives 3, so rows 3 to 6 fill the view. An item larger than the view gives its
    // own index.
    int first = index;
    for (int used = size_of(index); first > 0 && used + size_of(first - 1) <= extent; --first)
        used += size_of(first - 1);
    return first;
}

} // namespace

template <class Model>
RowTable<Model>::RowTable(int x, int y, int w, int h, const char* label) : Fl_Table(x, y, w, h, label)
{
    // The count comes first because row_height_all reaches only rows that exist.
    rows(model.row_count());
    row_header(0);
    row_height_all(kRowHeight);
    col_header(1);
    col_header_height(kHeaderHeight);
    col_resize(1);
    when(when() | FL_WHEN_NOT_CHANGED);
    callback(table_cb, nullptr);
    // the input fields made by the derived table go inside the table, which ends its group then
    begin();
}

template <class Model> RowTable<Model>::~RowTable() = default;

template <class Model> template <class Input> KbdNavWidget<Input>* RowTable<Model>::make_field()
{
    // Size and place do not matter yet: place_field sets both before the field is shown.
    auto* field = new KbdNavWidget<Input>(x(), y(), 1, 1);
    field->hide();
    field->callback(input_cb, this);
    field->when(FL_WHEN_ENTER_KEY_ALWAYS);
    field->nav_hook = nav_cb;
    field->nav_data = this;
    return field;
}

template <class Model> void RowTable<Model>::key_and_text_columns()
{
    const int inner = w() - Fl::box_dw(box());
    cols(2);
    col_width(0, inner / 3);
    col_width(1, inner * 2 / 3);
}

template <class Model> void RowTable<Model>::rows_changed()
{
    rows(model.row_count());
    redraw();
}

template <class Model> void RowTable<Model>::start_edit(int row, int col)
{
    // The commit may append or erase a row, so whether the cell is editable is asked only
    // afterwards, and row then means the row now at that index.
    end_edit();
    if (!model.editable(row, col))
        return;
    edit_row = row;
    edit_col = col;
    Fl_Input* field = field_for(col);
    place_field(field, row, col);
    // The text is loaded before the field shows, since a visible field is what end_edit takes as a
    // pending edit.
    field->value(model.rows[static_cast<size_t>(row)].cell(col).c_str());
    field->show();
    field->take_focus();
}

template <class Model> void RowTable<Model>::place_field(Fl_Input* field, int row, int col)
{
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (find_cell(CONTEXT_CELL, row, col, cx, cy, cw, ch) != 0)
        return;
    // a field moved below or beside the visible rows would take the keys unseen: scroll the cell in
    const int top = scroll_start(row, cy, ch, tiy, tih, [this](int r) { return row_height(r); });
    if (top >= 0)
        row_position(top);
    const int left = scroll_start(col, cx, cw, tix, tiw, [this](int c) { return col_width(c); });
    if (left >= 0)
        col_position(left);
    // Scrolling has moved the cell, so the coordinates found above are stale.
    find_cell(CONTEXT_CELL, row, col, cx, cy, cw, ch);
    field->resize(cx, cy, cw, ch);
}

template <class Model> void RowTable<Model>::end_edit()
{
    for (Fl_Input* field : fields()) {
        if (field->visible()) {
            commit_edit();
            return;
        }
    }
}

template <class Model> void RowTable<Model>::commit_edit()
{
    // The fields are hidden below whatever the model answers, so text it does not accept is
    // dropped with the edit.
    if (model.editable(edit_row, edit_col)) {
        Fl_Input* field = field_for(edit_col);
        const std::string text(field->value(), static_cast<size_t>(field->size()));
        const CommitResult result = model.commit(edit_row, edit_col, text, viewer_ask());
        // Other results leave the number of rows as it was, and the redraw at the end covers them.
        if (result == CommitResult::Appended || result == CommitResult::Erased)
            rows_changed();
    }
    for (Fl_Input* field : fields())
        field->hide();
    // An input field sets a text cursor under the pointer, which should not outlast the field. A
    // table outside a window has no cursor to reset.
    if (Fl_Window* shell = window())
        shell->cursor(FL_CURSOR_DEFAULT);
    redraw();
}

template <class Model> void RowTable<Model>::move_edit(int dx, int dy)
{
    // Counted before the commit, so that move_target can tell from the difference that a row was
    // erased or appended.
    const size_t before = model.rows.size();
    end_edit();
    const EditCell next = model.move_target(edit_row, edit_col, dx, dy, before);
    start_edit(next.row, next.col);
}

template <class Model> void RowTable<Model>::clear()
{
    // Closes the field first, so that it does not stay open over a row that is about to go.
    end_edit();
    model.clear();
    rows_changed();
}

template <class Model> int RowTable<Model>::handle(int event)
{
    // a table that calls back when nothing changed takes every key the focused field leaves, and
    // a menu shortcut would never arrive
    if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL | FL_ALT | FL_META))
        return 0;
    return Fl_Table::handle(event);
}

template <class Model> void RowTable<Model>::cell_pushed(int row, int col)
{
    start_edit(row, col);
}

template <class Model>
void RowTable<Model>::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h)
{
    switch (context) {
    case CONTEXT_COL_HEADER:
        fl_font(kCellFont, kCellFontSize);
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, col_header_color());
        fl_color(FL_BLACK);
        fl_draw(header(col), x, y, w, h, FL_ALIGN_CENTER);
        fl_pop_clip();
        return;
    case CONTEXT_CELL: {
        // The open field covers this cell and draws itself.
        if (row == edit_row && col == edit_col && col < Row::kColumns && field_for(col)->visible())
            return;
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_WHITE);
        // A cell that cannot be edited keeps its white box but has no text to look up.
        if (model.editable(row, col)) {
            const int dx = Fl::box_dx(FL_THIN_UP_BOX);
            const int dy = Fl::box_dy(FL_THIN_UP_BOX);
            fl_push_clip(x + dx, y + dy, w - Fl::box_dw(FL_THIN_UP_BOX), h - Fl::box_dh(FL_THIN_UP_BOX));
            fl_font(kCellFont, kCellFontSize);
            fl_color(FL_BLACK);
            fl_draw(model.rows[static_cast<size_t>(row)].cell(col).c_str(), x + dx, y + dy,
                    w - Fl::box_dw(FL_THIN_UP_BOX), h - Fl::box_dh(FL_THIN_UP_BOX), FL_ALIGN_LEFT);
            fl_pop_clip();
        }
        fl_pop_clip();
        return;
    }
    default:
        return;
    }
}

template <class Model> void RowTable<Model>::table_cb(Fl_Widget* widget, void*)
{
    auto* table = static_cast<RowTable*>(widget);
    // A push on a header or on the empty area ends the edit.
    if (table->callback_context() != CONTEXT_CELL) {
        table->end_edit();
        return;
    }
    // The toolkit also calls back for other events on a cell, such as the release, which must not
    // open it a second time.
    if (Fl::event() == FL_PUSH)
        table->cell_pushed(table->callback_row(), table->callback_col());
}

template <class Model> void RowTable<Model>::input_cb(Fl_Widget* widget, void* table)
{
    // Once the field is hidden its text is already committed; a late callback would store it again
    // in the cell that edit_row and edit_col still name.
    if (widget->visible())
        static_cast<RowTable*>(table)->commit_edit();
}

template <class Model> void RowTable<Model>::nav_cb(void* table, int dx, int dy)
{
    static_cast<RowTable*>(table)->move_edit(dx, dy);
}

// The member definitions are visible only here, so a table over another model needs its own line.
template class RowTable<ReturnRows>;
template class RowTable<MapRows>;
template class RowTable<MenuRows>;
// Instantiating the class does not instantiate its member templates, so each pairing of model and
// field type that a derived table makes is listed too.
template KbdNavWidget<Fl_Input>* RowTable<ReturnRows>::make_field<Fl_Input>();
template KbdNavWidget<Fl_Int_Input>* RowTable<ReturnRows>::make_field<Fl_Int_Input>();
template KbdNavWidget<Fl_Input>* RowTable<MapRows>::make_field<Fl_Input>();
template KbdNavWidget<Fl_Input>* RowTable<MenuRows>::make_field<Fl_Input>();
template KbdNavWidget<Fl_Int_Input>* RowTable<MenuRows>::make_field<Fl_Int_Input>();

} // namespace panelscope
