/*
 * Turns attribute texts and command arguments into strings and numbers. number_or reads through
 * get_attribute, so a missing and an empty attribute both give its fallback. The size and volume
 * parsers take their text directly and calculate in 64 bits before narrowing to int.
 */
#include "gui/attribute_texts.h"

#include "common/base/saturate.h"
#include "common/base/string_helpers.h"

#include <algorithm>
#include <cstdint>

namespace qorgui {

std::string get_attribute(const std::map<std::string, std::string>& attributes, const char* name,
                          const char* fallback)
{
    // A null name is looked up as the empty key, since a std::string cannot be built from null.
    auto it = attributes.find(name ? name : "");
    if (it != attributes.end())
        return it->second;
    return fallback ? std::string(fallback) : std::string();
}

int number_or(const std::map<std::string, std::string>& attributes, const char* name, int fallback)
{
    const std::string text = get_attribute(attributes, name, nullptr);
    return text.empty() ? fallback : qorhtml::atoiSaturated(text.c_str());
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

int parse_volume(const std::string& argument, int current)
{
    int64_t volume;
    // The sign is skipped before the number is read: "+5" at volume 98 gives 103, which the clamp
    // cuts to 100.
    if (!argument.empty() && argument[0] == '+')
        volume = int64_t(current) + qorhtml::atoiSaturated(argument.c_str() + 1);
    else if (!argument.empty() && argument[0] == '-')
        volume = int64_t(current) - qorhtml::atoiSaturated(argument.c_str() + 1);
    else
        volume = qorhtml::atoiSaturated(argument.c_str());
    return static_cast<int>(std::clamp<int64_t>(volume, 0, 100));
}

} // namespace qorgui
