#pragma once

#include "row_table.h"

#include "viewer/testdata/map_rows.h"

#include <map>
#include <string>

namespace panelscope {

// The table of names and values ("Name", "Value"): the value editor's and the data file editor's
// variables.
class MapEdit : public RowTable<MapRows> {
public:
    using Row = MapRow;

    MapEdit(int x, int y, int w, int h, const char* label = nullptr);
    ~MapEdit() override;

    // Commit a pending edit first, then as MapRows::get_values / set_values.
    void get_values(std::map<std::string, std::string>& values);
    void set_values(const std::map<std::string, std::string>& values);

    KbdNavWidget<Fl_Input>* input = nullptr;

protected:
    Fl_Input* field_for(int col) const override;
    std::vector<Fl_Input*> fields() const override;
    const char* header(int col) const override;
};

} // namespace panelscope
