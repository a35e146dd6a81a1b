#pragma once

#include "row_model.h"

#include <map>
#include <string>

namespace panelscope {

// A row of the return-code table: the code and the dialog loaded for it.
struct ReturnRow {
    std::string code;
    std::string url;

    static constexpr int kColumns = 2;
    static constexpr const char* kDuplicateMessage = "The return code '%s' already exists";
    std::string& cell(int col) { return col == 0 ? code : url; }
    // Keys lose their leading "0" characters while more than one character remains.
    static std::string normalize(int col, const std::string& text);
};

// Orders rows by atoi of their codes (codes beyond int clamped, not undefined).
bool compare_rows_by_code(const ReturnRow& a, const ReturnRow& b);

// The rows of ReturnEdit: return code to next dialog.
class ReturnRows : public RowModel<ReturnRow> {
public:
    // Every row with a code: code to url; of equal codes the later row wins.
    void get_returns(std::map<std::string, std::string>& returns) const;
    // The entries with their codes normalised, ordered by code; equal codes keep the byte order
    // of their keys.
    void set_returns(const std::map<std::string, std::string>& returns);
};

} // namespace panelscope
