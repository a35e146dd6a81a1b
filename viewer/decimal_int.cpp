#include "decimal_int.h"

#include "common/base/string_helpers.h"

#include <climits>
#include <cstdint>

namespace {

struct Reading {
    int64_t value = 0; // clamped to one beyond the int range, so that it cannot overflow
    size_t end = 0;    // index after the last byte read
    bool digits = false;
};

Reading readDecimal(const std::string& text, size_t at)
{
    Reading r;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    constexpr int64_t kBeyond = int64_t(INT_MAX) + 2;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        r.digits = true;
        if (r.value < kBeyond)
            r.value = r.value * 10 + (text[at] - '0');
    }
    if (negative)
        r.value = -r.value;
    r.end = at;
    return r;
}

bool fitsInt(int64_t value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

size_t skipSpace(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && qorhtml::isCSpace(text[at]))
        ++at;
    return at;
}

} // namespace

std::optional<int> leading_int(const std::string& text)
{
    const Reading r = readDecimal(text, skipSpace(text));
    if (!fitsInt(r.value))
        return std::nullopt;
    return static_cast<int>(r.value);
}

std::optional<int> exact_int(const std::string& text)
{
    const Reading r = readDecimal(text, 0);
    if (!r.digits || r.end != text.size() || !fitsInt(r.value))
        return std::nullopt;
    return static_cast<int>(r.value);
}
