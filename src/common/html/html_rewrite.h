#pragma once

#include <map>
#include <string>

namespace qorhtml {

// Hook of rewrite_html: sees and may change the attributes of every start tag.
class html_attribute_updater {
public:
    virtual ~html_attribute_updater() = default;
    // `tag` is the tag name in lower case; `attributes` maps lower-case names to raw values.
    virtual void update(const std::string& tag, std::map<std::string, std::string>& attributes) = 0;
};

// Re-serialises the zero-terminated HTML `input` into `out` (cleared first): attributes in name
// order with quoted values, comments and malformed markup left out. `updater` may be null.
std::string& rewrite_html(std::string& out, const char* input, html_attribute_updater* updater);

} // namespace qorhtml
