#pragma once

namespace panelscope {

// Which rows of a tall picture a view shows, computed apart from the window system: a receipt can be
// taller than the 16-bit coordinates X11 takes, so only the rows inside the view are ever drawn.

// Rows first .. first + count - 1 of the picture.
struct RowSpan {
    int first = 0;
    int count = 0;
};

// The rows of a picture `rows` high whose top row lies at y that fall within [view_top,
// view_bottom); count 0 when none do.
RowSpan visible_rows(int y, int rows, int view_top, int view_bottom);

} // namespace panelscope
