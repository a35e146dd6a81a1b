/*
 * Loads a settings file into a map from section name to raw key lines, answers lookups by
 * splitting a body anew on each call, and writes the map back as text. Loading normalises the
 * input, so lookups and edits can work on plain "name=value" lines. Blank lines and ";" lines are
 * dropped while reading, so a saved file no longer has them. Edits change only the map until save
 * is called.
 */
#include "common/base/ini_file.h"

#include "common/base/string_helpers.h"
#include "common/fs/read_file.h"
#include "common/fs/replace_file.h"

#include <vector>

namespace {

// The text before the first "=", or nothing when the line has none.
bool splitLine(const std::string& line, std::string& name, std::string& value)
{
    // Only the first "=" divides the line: "a=b=c" gives the name "a" and the value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = line.substr(0, eq);
    value = line.substr(eq + 1);
    return true;
}

bool hasLineBreakOrNul(const std::string& text)
{
    // The explicit length 3 keeps the NUL in the search set; without it the set would end before
    // that byte.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

IniFile::IniFile(const std::string& path, int mode) : path(path)
{
    if (mode == 1)
        return;
    std::string text;
    if (!qorhtml::readWholeFile(path, text, kMaxFileSize)) {
        // The sections stay empty, so lookups return their defaults; errorLine is what tells this
        // from an empty file.
        errorLine = -1;
        return;
    }
    std::string current;
    bool haveSection = false;
    int32_t number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size(); // a missing final line feed is supplied
        ++number;
        std::string line;
        line.reserve(end - start);
        for (size_t i = start; i < end; ++i) {
            // Every CR is dropped, so CRLF files read like LF files. Tabs become spaces, which
            // lets the search for the first non-blank below look for spaces alone.
            if (text[i] == '\r')
                continue;
            line.push_back(text[i] == '\t' ? ' ' : text[i]);
        }
        start = end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == ';')
            continue;
        line.erase(0, first);
        bool good;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            good = close != std::string::npos;
            if (good) {
                // Text after the bracket is ignored: in "[ab] x" the bracket is at 3, so two
                // characters from 1 give "ab".
                current = line.substr(1, close - 1);
                haveSection = true;
                sections[current]; // a new section starts empty, a known one continues
            }
        } else {
            // A key line before the first section, or under "[]", has no named section to go to
            // and counts as bad.
            good = line.find('=') != std::string::npos && haveSection && !current.empty();
            if (good) {
                std::string& body = sections[current];
                body += line;
                body += '\n';
            }
        }
        // Reading goes on after a bad line; only the first one's number is kept.
        if (!good && errorLine == 0)
            errorLine = number;
    }
}

IniFile::~IniFile() = default;

std::string IniFile::get(const std::string& section, const std::string& key, const std::string& def) const
{
    const auto it = sections.find(section);
    if (it == sections.end())
        return def;
    std::vector<std::string> lines;
    qorhtml::split(lines, it->second, '\n', false);
    std::string name, value;
    for (const std::string& line : lines)
        if (splitLine(line, name, value) && qorhtml::trim(name) == key)
            return qorhtml::trim(value);
    return def;
}

void IniFile::getSection(const std::string& section, std::map<std::string, std::string>& values) const
{
    values.clear();
    const auto it = sections.find(section);
    if (it == sections.end())
        return;
    std::vector<std::string> lines;
    qorhtml::split(lines, it->second, '\n', false);
    std::string name, value;
    // A repeated name keeps its last value here, whereas get returns the first.
    for (const std::string& line : lines)
        if (splitLine(line, name, value))
            values[name] = qorhtml::trim(value);
}

std::string IniFile::section(const std::string& section) const
{
    const auto it = sections.find(section);
    return it == sections.end() ? std::string() : it->second;
}

void IniFile::remove(const std::string& section, const std::string& key)
{
    const auto it = sections.find(section);
    if (it == sections.end())
        return;
    std::vector<std::string> lines;
    qorhtml::split(lines, it->second, '\n', false);
    std::string body, name, value;
    for (const std::string& line : lines) {
        if (!splitLine(line, name, value))
            continue;
        const std::string trimmed = qorhtml::trim(name);
        if (trimmed.empty() || trimmed == key)
            continue;
        body += line;
        body += '\n';
    }
    // Erasing the empty section keeps save from writing a bare header for it.
    if (body.empty())
        sections.erase(it);
    else
        it->second.swap(body);
}

bool IniFile::set(const std::string& section, const std::string& key, const std::string& value)
{
    if (section.empty() || hasLineBreakOrNul(section) || section.find_first_of("]\t") != std::string::npos)
        return false;
    const size_t first = key.find_first_not_of(" \t");
    // The first non-blank character is tested because loading strips leading spaces: " ;a" would
    // read back as a comment.
    if (first == std::string::npos || key[first] == '[' || key[first] == ';' || hasLineBreakOrNul(key) ||
        key.find_first_of("=\t") != std::string::npos || qorhtml::trim(key).empty())
        return false;
    if (hasLineBreakOrNul(value))
        return false;
    // Old lines go first, since get would find them before the new one. The body is looked up
    // afterwards because remove may erase the section. Setting a to 3 in "a=1", "b=2" leaves
    // "b=2", "a=3".
    remove(section, key);
    std::string& body = sections[section];
    body += key;
    body += '=';
    body += value;
    body += '\n';
    return true;
}

bool IniFile::save() const
{
    std::string text;
    for (const auto& entry : sections) {
        text += '[';
        text += entry.first;
        text += "]\n";
        text += entry.second;
        text += '\n';
        // The map is public, so a body may lack its final line feed. The one added above then ends
        // its last line, and this one makes the blank line between sections.
        if (!entry.second.empty() && entry.second.back() != '\n')
            text += '\n';
    }

    // a new file beside the old one, renamed over it when whole: a failure leaves the old file
    return qorhtml::replaceFile(path, text) == qorhtml::ReplaceResult::kDone;
}
