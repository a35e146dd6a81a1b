#pragma once

#include <map>
#include <string>

namespace qorhtml {

// Stand-in for the text catalog while it is written elsewhere: "key=text" lines, no sharing.
class Catalog {
public:
    bool load(const std::string& fileName);
    const char* get(const std::string& key) const;
    std::string get2(const std::string& key, const std::string& defaultText) const;

private:
    bool loaded_ = false;
    std::map<std::string, std::string> texts_;
};

} // namespace qorhtml
