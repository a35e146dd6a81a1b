#include "dat_file_contents.h"

#include "common/base/encoding.h"
#include "common/base/ini_file.h"
#include "common/base/string_helpers.h"
#include "dat_file.h"
#include "viewer/files/ask.h"
#include "viewer/files/ini_lines.h"

namespace panelscope {

namespace {

// A value whose leading and trailing blanks are written as octal escapes: the reader trims blanks
// but decodes escapes.
std::string escapeValue(const std::string& value)
{
    const std::string escaped = qorhtml::cEscape(value);
    size_t first = 0;
    while (first < escaped.size() && escaped[first] == ' ')
        ++first;
    if (first == escaped.size())
        first = 0; // only blanks: all of them are leading ones
    size_t last = escaped.size();
    while (last > first && escaped[last - 1] == ' ')
        --last;
    std::string out;
    for (size_t i = 0; i < first; ++i)
        out += "\\040";
    out.append(escaped, first, last - first);
    for (size_t i = last; i < escaped.size(); ++i)
        out += "\\040";
    return out;
}

// The text template on one line: line breaks become blanks, trailing blanks go.
std::string oneLine(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Collects key lines section by section; a line the format cannot hold is remembered instead.
class DatWriter {
public:
    explicit DatWriter(const std::string& path) : ini_(path, 1) {}

    void add(const std::string& section, const std::string& key, const std::string& value)
    {
        // IniFile::set's own rules on an empty scratch file decide what a line can hold (the lines
        // themselves are appended here, so that a long table is written in linear time); a key with
        // blanks at its ends would read back without them
        IniFile probe(std::string(), 1);
        if (!probe.set(section, key, value) || qorhtml::trim(key) != key) {
            if (refused_.empty())
                refused_ = key;
            return;
        }
        std::string& body = ini_.sections[section];
        body += key;
        body += '=';
        body += value;
        body += '\n';
    }

    bool save(const std::string& path, Ask& ask)
    {
        if (!refused_.empty()) {
            alert_format(ask, "Failed to write %s\n'%s' cannot be stored in a test-data file", path.c_str(),
                         refused_.c_str());
            return false;
        }
        if (!ini_.save()) {
            alert_format(ask, "Failed to write %s\n", path.c_str());
            return false;
        }
        return true;
    }

private:
    IniFile ini_;
    std::string refused_;
};

} // namespace

bool open_dat_file(const std::string& path, DatFileContents& contents, Ask& ask)
{
    const IniFile ini(path);
    if (ini.errorLine == -1) {
        alert_format(ask, "Cannot open file %s", path.c_str());
        return false;
    }
    if (ini.errorLine > 0) {
        alert_format(ask, "%s: Syntax error in line %d", path.c_str(), static_cast<int>(ini.errorLine));
        return false;
    }
    DatFileContents read;
    read.catalog = ini.get("catalog", "file", "");
    for (const auto& entry : last_values(section_lines(ini, "value")))
        read.variables[entry.first] = qorhtml::cUnescape(entry.second);
    read.returns = last_values(section_lines(ini, "return"));
    read.text = ini.get("text", "template", "");
    const std::vector<IniLine> menu = section_lines(ini, "template_menu");
    const std::map<std::string, std::string> keys = first_values(menu);
    for (const IniLine& line : menu) {
        if (!is_menu_key(line.key))
            continue;
        const auto options = keys.find(line.key + "_opt");
        read.menu.push_back({line.key, line.value, options == keys.end() ? std::string() : options->second});
    }
    const auto selected = keys.find("selected");
    if (selected != keys.end())
        read.selected = selected->second;
    contents = std::move(read);
    return true;
}

bool write_dat_file(const std::string& path, const DatFileContents& contents, Ask& ask)
{
    DatWriter out(path);
    if (!contents.catalog.empty())
        out.add("catalog", "file", contents.catalog);
    for (const auto& entry : contents.variables)
        if (!entry.first.empty())
            out.add("value", entry.first, escapeValue(entry.second));
    for (const auto& entry : contents.returns)
        out.add("return", entry.first, entry.second);
    const std::string text = oneLine(contents.text);
    if (!text.empty())
        out.add("text", "template", text);
    for (const MenuRow& row : contents.menu) {
        if (row.value.empty())
            continue; // the table's empty row for new entries
        out.add("template_menu", row.value, row.text);
        // the reader trims an options text: the table's own normalising (leading zeros of an
        // invalid "0 1") can leave blanks at its start, which the file would not give back
        const std::string options = qorhtml::trim(row.options);
        if (!options.empty())
            out.add("template_menu", row.value + "_opt", options);
    }
    if (!contents.selected.empty())
        out.add("template_menu", "selected", contents.selected);
    return out.save(path, ask);
}

} // namespace panelscope
