#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// A settings file of "[section]" lines and "key=value" lines. Each section keeps the raw text of
// its key lines, so that editing one key leaves the others as they were written.
class IniFile {
public:
    // Settings files are small; a larger file is treated as unreadable instead of filling memory.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    // Mode 1 makes an empty object for `path` without reading; any other mode reads the file.
    explicit IniFile(const std::string& path, int mode = 0);
    ~IniFile();

    // The trimmed value of the first line of `section` whose trimmed name is `key`, else `def`.
    std::string get(const std::string& section, const std::string& key, const std::string& def) const;
    // Every "name=value" line of the section: the name as written to the trimmed value.
    void getSection(const std::string& section, std::map<std::string, std::string>& values) const;
    // The section's key lines, or an empty text.
    std::string section(const std::string& section) const;
    // Drops the key's lines (and lines without "="); a section left empty is erased.
    void remove(const std::string& section, const std::string& key);
    // Writes key=value at the end of the section. Refuses (false, nothing changed) names and values
    // that would read back as other lines or another key: CR, LF, NUL, a tab in a name, "=" in a
    // key, a key that is blank or starts with "[" or ";", a section name that is empty or holds "]".
    bool set(const std::string& section, const std::string& key, const std::string& value);
    // Writes every section in name order to a new file beside `path` and renames it over `path`:
    // a failed save leaves the old file as it was. True on success.
    bool save() const;

    std::string path;
    std::map<std::string, std::string> sections; // name to body: key lines, each ending in "\n"
    int32_t errorLine = 0; // 0 read without fault, -1 not readable, else first bad line (from 1)
};
