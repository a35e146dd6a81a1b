#pragma once

#include "row_table.h"

#include "viewer/testdata/menu_rows.h"

#include <vector>

namespace panelscope {

// The table of menu entries ("Value", "Text", "Options") with two move cells per row: column 3
// moves the row up, column 4 down, when the pointer is released inside the cell it was pushed on.
class MenuEdit : public RowTable<MenuRows> {
public:
    using Row = MenuRow;

    MenuEdit(int x, int y, int w, int h, const char* label = nullptr);
    ~MenuEdit() override;

    // Commit a pending edit first, then as MenuRows::get_entries / set_entries.
    void get_entries(std::vector<Row>& entries);
    void set_entries(const std::vector<Row>& entries);

    // While a move cell is held every event is taken here: drags arm or disarm it, the release
    // exchanges the rows when armed.
    int handle(int event) override;

    KbdNavWidget<Fl_Int_Input>* int_input = nullptr;
    KbdNavWidget<Fl_Input>* text_input = nullptr;
    // the hold on a move cell (pressed, armed and the cell)
    MenuMovePress press;

protected:
    Fl_Input* field_for(int col) const override;
    std::vector<Fl_Input*> fields() const override;
    const char* header(int col) const override;
    void cell_pushed(int row, int col) override;
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;
};

} // namespace panelscope
