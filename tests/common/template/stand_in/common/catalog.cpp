/*
 * Parses a file of key=text lines into a map and answers lookups from it; a later line with the
 * same key replaces an earlier one.
 */
#include "common/catalog.h"

#include <fstream>
#include <sstream>

namespace qorhtml {

bool Catalog::load(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    std::map<std::string, std::string> texts;
    std::istringstream lines(all.str());
    std::string line;
    while (std::getline(lines, line)) {
        std::string clean;
        for (char c : line)
            if (c != '\r')
                clean += c == '\t' ? ' ' : c;
        const size_t eq = clean.find('=');
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under "a", while "a=" stores
        // nothing.
        if (eq != std::string::npos && eq + 1 < clean.size())
            texts[clean.substr(0, eq)] = clean.substr(eq + 1);
    }
    texts_.swap(texts);
    loaded_ = true;
    return true;
}

const char* Catalog::get(const std::string& key) const
{
    auto it = texts_.find(key);
    // The pointer belongs to the map entry and is invalid after the next successful load().
    return it == texts_.end() ? "" : it->second.c_str();
}

std::string Catalog::get2(const std::string& key, const std::string& defaultText) const
{
    auto it = texts_.find(key);
    return it == texts_.end() ? defaultText : it->second;
}

} // namespace qorhtml
