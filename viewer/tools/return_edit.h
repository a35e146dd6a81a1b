#pragma once

#include "row_table.h"

#include "viewer/testdata/return_rows.h"

#include <map>
#include <string>

namespace panelscope {

// The table of return codes and the dialogs loaded for them ("Return", "Load URL").
class ReturnEdit : public RowTable<ReturnRows> {
public:
    using Row = ReturnRow;

    ReturnEdit(int x, int y, int w, int h, const char* label = nullptr);
    ~ReturnEdit() override;

    // Commit a pending edit first, then as ReturnRows::get_returns / set_returns.
    void get_returns(std::map<std::string, std::string>& returns);
    void set_returns(const std::map<std::string, std::string>& returns);

    KbdNavWidget<Fl_Int_Input>* code_input = nullptr;
    KbdNavWidget<Fl_Input>* url_input = nullptr;

protected:
    Fl_Input* field_for(int col) const override;
    std::vector<Fl_Input*> fields() const override;
    const char* header(int col) const override;
};

} // namespace panelscope
