/*
 * Lets the user edit menu entries in place and reorder them with two arrow columns. Pushes on the
 * first three columns go to the shared cell editing; a push on an arrow that can move its row
 * commits an open edit and starts a hold in press. While the hold lasts, handle keeps the events
 * from the table, and drawing reads the same state to show the cell sunk.
 */
#include "menu_edit.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace panelscope {

namespace {

constexpr int kUpColumn = 3;
constexpr int kDownColumn = 4;
constexpr int kMoveColumnWidth = 15;

// The arrow of a move cell: a filled triangle 10 pixels wide and 5 high, centred.
void draw_arrow(int x, int y, int w, int h, bool up)
{
    // In a cell 25 high the top is y + 10, so the triangle spans y + 10 to y + 15.
    const int cx = x + w / 2;
    const int top = y + (h - 5) / 2;
    fl_color(FL_BLACK);
    if (up)
        fl_polygon(cx, top, cx + 5, top + 5, cx - 5, top + 5);
    else
        fl_polygon(cx - 5, top, cx + 5, top, cx, top + 5);
}

} // namespace

MenuEdit::MenuEdit(int x, int y, int w, int h, const char* label) : RowTable(x, y, w, h, label)
{
    int_input = make_field<Fl_Int_Input>();
    text_input = make_field<Fl_Input>();
    end();
    // What the box and the two move columns leave is shared 1:2:1. With w 434 and a box taking 4,
    // spare is 400 and the columns get 100, 200 and 100. A table too narrow for that gets small
    // fixed widths instead of negative ones.
    const int spare = w - Fl::box_dw(box()) - 2 * kMoveColumnWidth;
    cols(5);
    col_width(0, spare >= 0 ? spare / 4 : 6);
    col_width(1, spare >= 0 ? spare / 2 : 12);
    col_width(2, spare >= 0 ? spare / 4 : 6);
    col_width(kUpColumn, kMoveColumnWidth);
    col_width(kDownColumn, kMoveColumnWidth);
}

MenuEdit::~MenuEdit() = default;

void MenuEdit::get_entries(std::vector<Row>& entries)
{
    end_edit();
    model.get_entries(entries);
}

void MenuEdit::set_entries(const std::vector<Row>& entries)
{
    end_edit();
    model.set_entries(entries);
    rows_changed();
}

int MenuEdit::handle(int event)
{
    if (!press.pressed)
        return RowTable::handle(event);
    switch (event) {
    case FL_DRAG: {
        int cx = 0, cy = 0, cw = 0, ch = 0;
        find_cell(CONTEXT_CELL, press.row, press.col, cx, cy, cw, ch);
        const int ex = Fl::event_x();
        const int ey = Fl::event_y();
        // The cell is looked up anew for each drag, and its edges count as inside.
        if (press.drag(ex >= cx && ex <= cx + cw && ey >= cy && ey <= cy + ch))
            redraw();
        return 1;
    }
    case FL_RELEASE:
        // An exchange leaves the row count alone, so a redraw is enough and rows_changed is not
        // needed.
        press.release(model);
        redraw();
        return 1;
    case FL_HIDE:
        // a hold whose release can no longer come ends without a move, so that a later push does
        // not find it armed
        press.pressed = press.armed = false;
        return RowTable::handle(event);
    case FL_SHOW:
        return RowTable::handle(event);
    default:
        // Other events are swallowed so that no edit can start in the middle of a hold.
        return 1;
    }
}

void MenuEdit::cell_pushed(int row, int col)
{
    if (col < kUpColumn) {
        start_edit(row, col);
        return;
    }
    // Tested before the commit: a push on a cell without an arrow leaves an open edit open.
    const bool movable = col == kUpColumn ? model.can_move_up(row) : model.can_move_down(row);
    if (!movable)
        return;
    end_edit();
    // the commit may have erased a row: hold the cell only while it still moves a row
    if (!press.push(model, row, col))
        return;
    edit_row = row;
    edit_col = col;
    redraw();
}

void MenuEdit::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h)
{
    if (col < kUpColumn || (context != CONTEXT_CELL && context != CONTEXT_COL_HEADER)) {
        RowTable::draw_cell(context, row, col, x, y, w, h);
        return;
    }
    fl_push_clip(x, y, w, h);
    if (context == CONTEXT_COL_HEADER) {
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, col_header_color());
    } else {
        const bool held = press.pressed && press.armed && press.row == row && press.col == col;
        fl_draw_box(held ? FL_THIN_DOWN_BOX : FL_THIN_UP_BOX, x, y, w, h, col_header_color());
        if (col == kUpColumn ? model.can_move_up(row) : model.can_move_down(row))
            draw_arrow(x, y, w, h, col == kUpColumn);
    }
    fl_pop_clip();
}

Fl_Input* MenuEdit::field_for(int col) const
{
    // Value and Options share the integer field. The two field types have only Fl_Input in common,
    // hence the cast.
    return col == 1 ? static_cast<Fl_Input*>(text_input) : int_input;
}

std::vector<Fl_Input*> MenuEdit::fields() const
{
    return {int_input, text_input};
}

const char* MenuEdit::header(int col) const
{
    static const char* const kHeaders[] = {"Value", "Text", "Options", "", ""};
    return col >= 0 && col < 5 ? kHeaders[col] : "";
}

} // namespace panelscope
