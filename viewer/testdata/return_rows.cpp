/*
 * Converts the return-code table to and from a map. Codes lose their leading zeros before the
 * sort, which compares numbers and not text, so "9" comes before "10".
 */
#include "return_rows.h"

#include "common/base/string_helpers.h"
#include "leading_zeros.h"
#include "row_model_impl.h"

#include <algorithm>

namespace panelscope {

template class RowModel<ReturnRow>;

std::string ReturnRow::normalize(int col, const std::string& text)
{
    return col == 0 ? strip_leading_zeros(text) : text;
}

bool compare_rows_by_code(const ReturnRow& a, const ReturnRow& b)
{
    return qorhtml::atoiSaturated(a.code.c_str()) < qorhtml::atoiSaturated(b.code.c_str());
}

void ReturnRows::get_returns(std::map<std::string, std::string>& returns) const
{
    returns.clear();
    for (const ReturnRow& row : rows)
        if (!row.code.empty())
            returns[row.code] = row.url;
}

void ReturnRows::set_returns(const std::map<std::string, std::string>& returns)
{
    std::vector<ReturnRow> entries;
    entries.reserve(returns.size() + 1);
    // Different keys can become equal here: "01" and "1" both give "1". The map holds "01" first,
    // so the row from "1" comes later and its url is the one get_returns keeps.
    for (const auto& entry : returns)
        entries.push_back({strip_leading_zeros(entry.first), entry.second});
    // stable: rows of equal codes stay in the byte order of their keys
    std::stable_sort(entries.begin(), entries.end(), compare_rows_by_code);
    assign(std::move(entries));
}

} // namespace panelscope
