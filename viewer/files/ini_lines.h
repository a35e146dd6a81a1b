#pragma once

#include <map>
#include <string>
#include <vector>

class IniFile;

namespace panelscope {

// One key line of an INI section: the trimmed text before the first "=" and the text after it
// as stored (not trimmed).
struct IniLine {
    std::string key;
    std::string value;
};

// The key lines of a section in file order; none when the section is missing.
std::vector<IniLine> section_lines(const IniFile& ini, const std::string& section);

// Every key of the lines with its trimmed value; of repeated keys the first line counts, as in
// IniFile::get. Built once, so that looking up many keys of a long section stays linear.
std::map<std::string, std::string> first_values(const std::vector<IniLine>& lines);

// The same with the last line of a repeated key counting, as in IniFile::getSection.
std::map<std::string, std::string> last_values(const std::vector<IniLine>& lines);

} // namespace panelscope
