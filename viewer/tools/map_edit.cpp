/*
 * Fits the shared row table to pairs of names and values, with one text field that moves over both
 * columns.
 */
#include "map_edit.h"

namespace panelscope {

MapEdit::MapEdit(int x, int y, int w, int h, const char* label) : RowTable(x, y, w, h, label)
{
    input = make_field<Fl_Input>();
    end();
    key_and_text_columns();
}

MapEdit::~MapEdit() = default;

void MapEdit::get_values(std::map<std::string, std::string>& values)
{
    end_edit();
    model.get_values(values);
}

void MapEdit::set_values(const std::map<std::string, std::string>& values)
{
    // An edit left open could later commit its old text into one of the new rows.
    end_edit();
    model.set_values(values);
    rows_changed();
}

Fl_Input* MapEdit::field_for(int) const
{
    return input;
}

std::vector<Fl_Input*> MapEdit::fields() const
{
    return {input};
}

const char* MapEdit::header(int col) const
{
    return col == 0 ? "Name" : "Value";
}

} // namespace panelscope
