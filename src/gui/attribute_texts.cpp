#include "gui/attribute_texts.h"

#include "common/base/saturate.h"
#include "common/base/string_helpers.h"

#include <cstdint>

namespace qorgui {

std::string get_attribute(const std::map<std::string, std::string>& attributes, const char* name,
                          const char* fallback)
{
    auto it = attributes.find(name ? name : "");
    if (it != attributes.end())
        return it->second;
    return fallback ? std::string(fallback) : std::string();
}

int parse_size(const std::string& text, int reference)
{
    if (text.empty())
        return reference / 2;
    const int64_t number = qorhtml::atoiSaturated(text.c_str());
    if (text.back() == '%')
        return qorhtml::saturate_int32(int64_t(reference) * number / 100);
    return static_cast<int>(number);
}

} // namespace qorgui
