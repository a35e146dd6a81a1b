/*
 * Finds region records by id, scanning in table order; ids may repeat, so one lookup stops at the
 * first match and the other collects those with a group.
 */
#include "region_view.h"

namespace panelscope {

int find_region_index(const std::vector<RegionView>& table, int id)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return static_cast<int>(i);
    return -1;
}

std::vector<int> showable_regions(const std::vector<RegionView>& table, int id)
{
    std::vector<int> out;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id && table[i].group)
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace panelscope
