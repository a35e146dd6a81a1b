#pragma once

#include "row_model.h"

#include <map>
#include <string>

namespace panelscope {

// A row of the name/value table.
struct MapRow {
    std::string name;
    std::string value;

    static constexpr int kColumns = 2;
    static constexpr const char* kDuplicateMessage = "The name '%s' already exists";
    std::string& cell(int col) { return col == 0 ? name : value; }
    // Names are kept as typed.
    static std::string normalize(int col, const std::string& text);
};

// Orders rows by their names, byte by byte, the shorter first when one begins the other.
bool compare_rows_by_name(const MapRow& a, const MapRow& b);

// The rows of MapEdit: names and values.
class MapRows : public RowModel<MapRow> {
public:
    // Every row with a name: name to value.
    void get_values(std::map<std::string, std::string>& values) const;
    // The entries ordered by name.
    void set_values(const std::map<std::string, std::string>& values);
};

} // namespace panelscope
