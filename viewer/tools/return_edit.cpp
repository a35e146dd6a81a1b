/*
 * Fits the shared row table to return codes and the URLs loaded for them, with an integer field
 * for the code column and a text field for the URL.
 */
#include "return_edit.h"

namespace panelscope {

ReturnEdit::ReturnEdit(int x, int y, int w, int h, const char* label) : RowTable(x, y, w, h, label)
{
    code_input = make_field<Fl_Int_Input>();
    url_input = make_field<Fl_Input>();
    end();
    key_and_text_columns();
}

ReturnEdit::~ReturnEdit() = default;

void ReturnEdit::get_returns(std::map<std::string, std::string>& returns)
{
    end_edit();
    model.get_returns(returns);
}

void ReturnEdit::set_returns(const std::map<std::string, std::string>& returns)
{
    // The open field has to close before its row is replaced, or its text could be committed into
    // the new table.
    end_edit();
    model.set_returns(returns);
    rows_changed();
}

Fl_Input* ReturnEdit::field_for(int col) const
{
    return col == 0 ? static_cast<Fl_Input*>(code_input) : url_input;
}

std::vector<Fl_Input*> ReturnEdit::fields() const
{
    return {code_input, url_input};
}

const char* ReturnEdit::header(int col) const
{
    return col == 0 ? "Return" : "Load URL";
}

} // namespace panelscope
