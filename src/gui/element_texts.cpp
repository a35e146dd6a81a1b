/*
 * Looks up attribute texts and works out size arguments against a reference length, using nothing
 * but the values passed in.
 */
#include "gui/element_texts.h"

#include "common/base/saturate.h"
#include "common/css/style_keywords.h"

#include <cstdint>

namespace qorgui {

std::string get_attribute(const std::map<std::string, std::string>& attributes, const char* name,
                          const char* fallback)
{
    auto it = attributes.find(name);
    if (it != attributes.end())
        return it->second;
    return fallback ? std::string(fallback) : std::string();
}

int parse_size(const std::string& text, int reference)
{
    if (text.empty())
        return reference / 2;
    const int n = qorhtml::atoiClamped(text.c_str());
    // The product is formed in 64 bits before the division: "25%" of 250 is 6250 / 100 = 62.
    if (text.back() == '%')
        return qorhtml::saturate_int32(int64_t(reference) * n / 100);
    return n;
}

} // namespace qorgui
