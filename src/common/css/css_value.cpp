#include "common/css/css_value.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qorhtml {

namespace {

int32_t saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

void CSSValue::parse(const char* text, int defaultUnit)
{
    number = 0;
    level = 2;
    pixels = 0;
    if (text == nullptr)
        text = "";
    // Leading digits only: no sign, no fraction. A digit run too long for 32 bits saturates.
    int64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (*p - '0');
    }
    number = saturate(value);
    if (p[0] == '%')
        unit = 2;
    else if (p[0] == 'p' && p[1] == 'x')
        unit = 1;
    else
        unit = defaultUnit;
    if (unit != 2)
        pixels = number;
}

void CSSValue::resolve_percent(const SizeRequest& base)
{
    if (unit != 2)
        return;
    level = base.mode > 2 ? 2 : base.mode;
    // 64-bit intermediate: number and base are both full 32-bit values.
    pixels = saturate(static_cast<int64_t>(number) * base.px / 100);
}

int CSSValue::scaled(float zoom) const
{
    if (level == 0)
        return 0;
    return round_to_int(static_cast<float>(pixels) * zoom);
}

void resolve_percent4(CSSValue* values, const SizeRequest& base)
{
    for (int i = 0; i < 4; ++i)
        values[i].resolve_percent(base);
}

int round_to_int(float value)
{
    if (std::isnan(value))
        return 0;
    const float rounded = std::round(value);
    // 2^31 is exact in float; anything at or beyond it does not fit.
    if (rounded >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (rounded < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

} // namespace qorhtml
