#pragma once

#include "row_model.h"

#include <string>
#include <vector>

namespace panelscope {

// A row of the menu table: the entry's value, text and options.
struct MenuRow {
    std::string value;
    std::string text;
    std::string options;

    static constexpr int kColumns = 3;
    static constexpr const char* kDuplicateMessage = "The menu code '%s' already exists";
    std::string& cell(int col) { return col == 0 ? value : col == 1 ? text : options; }
    // Values lose their leading "0" characters while more than one character remains; options
    // lose all of them ("0" becomes empty).
    static std::string normalize(int col, const std::string& text);
};

// The rows of MenuEdit: menu entries in their order, which the user may change.
class MenuRows : public RowModel<MenuRow> {
public:
    // All rows, without the last one when its value is empty.
    void get_entries(std::vector<MenuRow>& entries) const;
    // The entries in the given order: those with an empty value are left out, values and options
    // lose their leading "0" characters while more than one character remains, and an entry whose
    // value an earlier one has is left out.
    void set_entries(const std::vector<MenuRow>& entries);

    // Whether the up arrow of a row moves it (rows 1 to n - 2) and the down arrow (rows 0 to
    // n - 3): the empty last row never moves and nothing moves below it.
    bool can_move_up(int row) const;
    bool can_move_down(int row) const;
    // Exchanges row k and row k + 1 (all three fields); false when either is missing.
    bool swap_rows(int k);
};

// The press on a move cell of MenuEdit (column 3 up, column 4 down): held from the push, armed
// while the pointer is inside the cell, the rows exchanged only on a release while armed.
class MenuMovePress {
public:
    // A push on (row, col): true when it holds a move cell that can move its row.
    bool push(const MenuRows& rows, int row, int col);
    // The pointer is inside the held cell or not; true when that changed (a redraw is due).
    bool drag(bool inside);
    // Ends the hold; swaps the rows when armed. True when rows were exchanged.
    bool release(MenuRows& rows);

    bool pressed = false;
    bool armed = false;
    int row = 0;
    int col = 0;
};

} // namespace panelscope
