// Test-data files: the viewer's reader, then the data file editor's path through its tables and
// the writer, whose file must read back to what the tables held (an options text as the reader
// reads it: trimmed).
#include "quiet_ask.h"
#include "viewer/testdata/dat_file.h"
#include "viewer/testdata/dat_file_contents.h"
#include "viewer/testdata/map_rows.h"
#include "viewer/testdata/menu_rows.h"
#include "viewer/testdata/return_rows.h"

#include "common/base/ini_file.h"
#include "common/base/string_helpers.h"
#include "common/catalog.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace panelscope;

namespace {

// The editor's fields as its tables leave them.
DatFileContents throughTables(const DatFileContents& in)
{
    DatFileContents out = in;
    MapRows variables;
    variables.set_values(in.variables);
    variables.get_values(out.variables);
    ReturnRows returns;
    returns.set_returns(in.returns);
    returns.get_returns(out.returns);
    MenuRows menu;
    menu.set_entries(in.menu);
    menu.get_entries(out.menu);
    return out;
}

bool sameMenu(const std::vector<MenuRow>& a, const std::vector<MenuRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].value != b[i].value || a[i].text != b[i].text ||
            qorhtml::trim(a[i].options) != qorhtml::trim(b[i].options))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAsk ask;
    const std::string& folder = fuzzFolder("fuzz_dat_file");
    const std::string path = folder + "/dlg.dat";
    const std::string copy = folder + "/copy.dat";
    ::unlink(copy.c_str());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        const bool ok = std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) != 0 || !ok)
            return 0;
    } else {
        return 0;
    }

    std::map<int, std::string> returns;
    std::map<std::string, std::string> values;
    std::string text;
    std::vector<MenuEntry> menu;
    int selected = -1000;
    qorhtml::Catalog catalog;
    read_dat_file(path.c_str(), returns, values, text, menu, &selected, catalog, ask);
    for (const auto& value : values)
        decode_value_brackets(value.second);

    DatFileContents opened;
    if (!open_dat_file(path, opened, ask))
        return 0;
    const DatFileContents held = throughTables(opened);
    if (!write_dat_file(copy, held, ask))
        return 0; // a name or value the format cannot hold: refused whole
    DatFileContents reread;
    if (!open_dat_file(copy, reread, ask))
        __builtin_trap();
    const DatFileContents again = throughTables(reread);
    // everything comes back as it was written
    if (again.catalog != held.catalog || again.variables != held.variables || again.returns != held.returns ||
        again.text != held.text || again.selected != held.selected || !sameMenu(again.menu, held.menu))
        __builtin_trap();
    return 0;
}
