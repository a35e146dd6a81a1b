#pragma once

#include <string>
#include <vector>

namespace panelscope {

class Ask;

// The rows behind the viewer's table editors, without the toolkit: a vector of rows whose last
// row is always the empty row for new entries, and the commit step that normalises the key
// column (column 0), refuses duplicate keys and grows or shrinks the table. The row type names its
// columns; see ReturnRow, MapRow and MenuRow.

// What a commit did.
enum class CommitResult {
    Ignored,   // not an editable cell
    Stored,    // the text went into the cell
    Appended,  // a key went into the last row and a new empty row was appended
    Erased,    // an emptied key erased its row
    Unchanged, // an emptied key on the last row: nothing to do
    Duplicate, // another row has the key: alerted, the row kept its key
};

// A cell of the table.
struct EditCell {
    int row = 0;
    int col = 0;
};

template <class Row> class RowModel {
public:
    // One empty row.
    RowModel();

    // Stores the text typed into a cell (row, col) under the table's rules.
    CommitResult commit(int row, int col, const std::string& text, Ask& ask);
    // One empty row again.
    void clear();
    // Whether (row, col) is a cell an input field may open on.
    bool editable(int row, int col) const;
    // The cell the input field opens on after a move of (dx, dy) from (row, col), whose commit
    // left the table with rows.size() rows out of `rows_before`: the same cell when the commit
    // erased its row, else the cell dx across (wrapping into the next row) and dy down, kept
    // between the first and the last editable cell.
    EditCell move_target(int row, int col, int dx, int dy, size_t rows_before) const;
    // The rows as the toolkit counts them.
    int row_count() const { return static_cast<int>(rows.size()); }

    // The rows; the last is the row for new entries.
    std::vector<Row> rows;

protected:
    // Replaces the rows by `entries` followed by the empty row.
    void assign(std::vector<Row> entries);
};

} // namespace panelscope
