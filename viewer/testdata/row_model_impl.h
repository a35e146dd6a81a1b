// The member definitions of RowModel, for the file of each row type, which instantiates it there.
#pragma once

#include "row_model.h"
#include "viewer/files/ask.h"

#include <algorithm>
#include <cstdint>

namespace panelscope {

template <class Row> RowModel<Row>::RowModel() : rows(1) {}

template <class Row> bool RowModel<Row>::editable(int row, int col) const
{
    return row >= 0 && static_cast<size_t>(row) < rows.size() && col >= 0 && col < Row::kColumns;
}

template <class Row> CommitResult RowModel<Row>::commit(int row, int col, const std::string& text, Ask& ask)
{
    if (!editable(row, col))
        return CommitResult::Ignored;
    const size_t at = static_cast<size_t>(row);
    const bool last = at + 1 == rows.size();
    // Text outside the key column never grows the table, even in the last row; there it waits
    // until a key is typed.
    if (col != 0) {
        rows[at].cell(col) = Row::normalize(col, text);
        return CommitResult::Stored;
    }
    const std::string key = Row::normalize(0, text);
    if (key.empty()) {
        if (last)
            return CommitResult::Unchanged;
        // The last row was ruled out above, so the table never becomes empty.
        rows.erase(rows.begin() + row);
        return CommitResult::Erased;
    }
    // Checked before the store, so a refused key changes nothing.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i != at && rows[i].cell(0) == key) {
            alert_format(ask, Row::kDuplicateMessage, key.c_str());
            return CommitResult::Duplicate;
        }
    }
    rows[at].cell(0) = key;
    if (!last)
        return CommitResult::Stored;
    rows.emplace_back();
    return CommitResult::Appended;
}

template <class Row> void RowModel<Row>::clear()
{
    rows.assign(1, Row());
}

template <class Row>
EditCell RowModel<Row>::move_target(int row, int col, int dx, int dy, size_t rows_before) const
{
    // The erased row was not the last one, so its successor now has the same index and the cell
    // still exists.
    if (rows.size() < rows_before)
        return {row, col};
    const int64_t cols = Row::kColumns;
    const int64_t last = cols * static_cast<int64_t>(rows.size()) - 1;
    // Cells are numbered row by row. With 2 columns and 3 rows, (0, 1) and dx 1 give 2, which is
    // (1, 0); from (2, 1) the result 6 is clamped to 5, the same cell.
    const int64_t i = std::clamp<int64_t>(int64_t(row) * cols + col + dx + cols * dy, 0, last);
    return {static_cast<int>(i / cols), static_cast<int>(i % cols)};
}

template <class Row> void RowModel<Row>::assign(std::vector<Row> entries)
{
    rows = std::move(entries);
    rows.emplace_back();
}

} // namespace panelscope
