/*
 * Moves the name/value table to and from a map. Reading skips rows without a name, among them the
 * empty row for new entries, and writing replaces all rows through assign, which adds that row
 * again.
 */
#include "map_rows.h"

#include "row_model_impl.h"

#include <algorithm>

namespace panelscope {

template class RowModel<MapRow>;

std::string MapRow::normalize(int, const std::string& text)
{
    return text;
}

bool compare_rows_by_name(const MapRow& a, const MapRow& b)
{
    // std::string compares its bytes as unsigned characters
    return a.name.compare(b.name) < 0;
}

void MapRows::get_values(std::map<std::string, std::string>& values) const
{
    values.clear();
    for (const MapRow& row : rows)
        if (!row.name.empty())
            values[row.name] = row.value;
}

void MapRows::set_values(const std::map<std::string, std::string>& values)
{
    std::vector<MapRow> entries;
    // One more than the entries, so that the empty row assign appends finds room without a
    // reallocation.
    entries.reserve(values.size() + 1);
    for (const auto& entry : values)
        entries.push_back({entry.first, entry.second});
    std::stable_sort(entries.begin(), entries.end(), compare_rows_by_name);
    assign(std::move(entries));
}

} // namespace panelscope
