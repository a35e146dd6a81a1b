/*
 * Keeps the menu table in the user's order and handles the press that changes it. MenuMovePress
 * asks the can_move functions before it holds an arrow cell, and calls swap_rows on release. As
 * swap_rows checks just the table's bounds, it is those earlier checks that keep the empty last
 * row in place.
 */
#include "menu_rows.h"

#include "leading_zeros.h"
#include "row_model_impl.h"

#include <algorithm>
#include <set>
#include <utility>

namespace panelscope {

template class RowModel<MenuRow>;

std::string MenuRow::normalize(int col, const std::string& text)
{
    if (col == 0)
        return strip_leading_zeros(text);
    // For text of zeros alone find_first_not_of gives npos; min turns it into the size, so substr
    // gives empty text instead of throwing.
    if (col == 2)
        return text.substr(std::min(text.find_first_not_of('0'), text.size()));
    return text;
}

void MenuRows::get_entries(std::vector<MenuRow>& entries) const
{
    entries = rows;
    if (!entries.empty() && entries.back().value.empty())
        entries.pop_back();
}

void MenuRows::set_entries(const std::vector<MenuRow>& entries)
{
    std::vector<MenuRow> kept;
    std::set<std::string> seen;
    for (const MenuRow& entry : entries) {
        if (entry.value.empty())
            continue;
        MenuRow row{strip_leading_zeros(entry.value), entry.text, strip_leading_zeros(entry.options)};
        // Compared after stripping, so "01" followed by "1" counts as a repeat.
        if (!seen.insert(row.value).second)
            continue;
        kept.push_back(std::move(row));
    }
    assign(std::move(kept));
}

bool MenuRows::can_move_up(int row) const
{
    return row >= 1 && row + 2 <= row_count();
}

bool MenuRows::can_move_down(int row) const
{
    // With three entries and the empty row the count is 4: row 1 passes (1 + 3 <= 4), row 2 does
    // not.
    return row >= 0 && row + 3 <= row_count();
}

bool MenuRows::swap_rows(int k)
{
    if (k < 0 || k + 1 >= row_count())
        return false;
    std::swap(rows[static_cast<size_t>(k)], rows[static_cast<size_t>(k) + 1]);
    return true;
}

bool MenuMovePress::push(const MenuRows& rows, int pushed_row, int pushed_col)
{
    const bool movable = (pushed_col == 3 && rows.can_move_up(pushed_row)) ||
                         (pushed_col == 4 && rows.can_move_down(pushed_row));
    if (!movable)
        return false;
    row = pushed_row;
    col = pushed_col;
    pressed = armed = true;
    return true;
}

bool MenuMovePress::drag(bool inside)
{
    if (!pressed || armed == inside)
        return false;
    armed = inside;
    return true;
}

bool MenuMovePress::release(MenuRows& rows)
{
    const bool swapped = pressed && armed && rows.swap_rows(col == 3 ? row - 1 : row);
    pressed = armed = false;
    return swapped;
}

} // namespace panelscope
