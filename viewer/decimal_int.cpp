#include "decimal_int.h"

#include "common/base/string_helpers.h"

namespace {

// Whether the text is an optional sign followed by at least one digit and nothing else.
bool signAndDigitsOnly(const std::string& text)
{
    const size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

} // namespace

std::optional<int> leading_int(const std::string& text)
{
    bool beyond = false;
    const int value = qorhtml::atoiSaturated(text.c_str(), &beyond);
    if (beyond)
        return std::nullopt;
    return value;
}

std::optional<int> exact_int(const std::string& text)
{
    if (!signAndDigitsOnly(text))
        return std::nullopt;
    return leading_int(text);
}
