/*
 * Splits the stored body of an INI section into key lines, then turns such lines into lookup maps.
 * The two map builders differ only in which line wins when a key is repeated.
 */
#include "ini_lines.h"

#include "common/base/ini_file.h"
#include "common/base/string_helpers.h"

#include <algorithm>

namespace panelscope {

std::vector<IniLine> section_lines(const IniFile& ini, const std::string& section)
{
    std::vector<IniLine> lines;
    const auto it = ini.sections.find(section);
    if (it == ini.sections.end())
        return lines;
    const std::string& body = it->second;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        // The search stops at the line's end, so a line without "=" gives eq == end and is
        // skipped. Only the first "=" splits: "a=b=c" gives key "a" and value "b=c".
        const size_t eq =
            static_cast<size_t>(std::find(body.begin() + start, body.begin() + end, '=') - body.begin());
        if (eq < end)
            lines.push_back(
                {qorhtml::trim(body.substr(start, eq - start)), body.substr(eq + 1, end - eq - 1)});
        // After a last line without a newline this is one past the body's size, which ends the
        // loop.
        start = end + 1;
    }
    return lines;
}

std::map<std::string, std::string> first_values(const std::vector<IniLine>& lines)
{
    std::map<std::string, std::string> values;
    // emplace leaves an existing key alone, so the first line wins; the assignment in last_values
    // overwrites instead.
    for (const IniLine& line : lines)
        values.emplace(line.key, qorhtml::trim(line.value));
    return values;
}

std::map<std::string, std::string> last_values(const std::vector<IniLine>& lines)
{
    std::map<std::string, std::string> values;
    for (const IniLine& line : lines)
        values[line.key] = qorhtml::trim(line.value);
    return values;
}

} // namespace panelscope
