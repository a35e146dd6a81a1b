/*
 * Supplies neutral answers for the operations a back end may leave alone: null, zero, false or no
 * action. It also stores a background image's geometry and parses its size text into size_mode,
 * size_w and size_h. Percentages are kept there as negative numbers.
 */
#include "common/engine/html_backend.h"

#include "common/base/string_helpers.h"

#include <algorithm>

namespace qorhtml {

// What a back end gets when it does not override an operation.

HtmlBackend::Audio* HtmlBackend::create_audio(const std::string&, const Attributes&)
{
    return nullptr;
}

void HtmlBackend::delete_audio(Audio*) {}

void HtmlBackend::get_origin(int& x, int& y)
{
    x = 0;
    y = 0;
}

bool HtmlBackend::is_clipped(int, int, int, int)
{
    // Calling nothing clipped costs only extra drawing work, since no Block is passed over.
    return false;
}

int HtmlBackend::form_feed()
{
    return 0;
}

bool HtmlBackend::query_flag() const
{
    return false;
}

bool HtmlBackend::video_available() const
{
    return false;
}

bool HtmlBackend::audio_available() const
{
    return false;
}

void HtmlBackend::set_hidden_value(const std::string&, const std::string&) {}

// Object interfaces

bool HtmlBackend::Input::take_focus()
{
    return false;
}

void HtmlBackend::Input::select_option(int) {}

void HtmlBackend::ScrollArea::set_mode(int) {}

void HtmlBackend::BGImage::set_geometry(int gx, int gy, int gw, int gh, float gzoom)
{
    x = gx;
    y = gy;
    w = gw;
    h = gh;
    zoom = gzoom;
}

bool HtmlBackend::BGImage::needs_fill() const
{
    return repeat != 3;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Value of the decimal digits at `p` (saturating), advancing past them.
int readDigits(const char*& p)
{
    long long value = 0;
    while (isDigit(*p)) {
        // Tested before the step, so the product cannot overflow long long; later digits are
        // consumed but ignored. 9999999999 is reached in full and then capped at 2147483647.
        if (value < 1000000000LL)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(std::min(value, 2147483647LL));
}

} // namespace

void HtmlBackend::BGImage::set_size(const char* text)
{
    // Cleared first, so an earlier value never lingers and a size that is not read stays 0, not
    // given.
    size_mode = size_w = size_h = 0;
    if (!text || !*text)
        return;
    std::string value(text);
    if (value == "contain") {
        size_mode = 1;
        return;
    }
    if (value == "cover") {
        size_mode = 2;
        return;
    }
    const char* p = text;
    if (isDigit(*p)) {
        size_w = readDigits(p);
        if (*p == '%')
            size_w = -size_w;
    }
    // Skips what trails the first size, such as a unit: "50% 20px" ends as size_w -50 and size_h
    // 20, while "auto 20px" leaves size_w at 0.
    while (*p && !isCSpace(*p))
        ++p;
    while (*p && isCSpace(*p))
        ++p;
    if (isDigit(*p)) {
        size_h = readDigits(p);
        if (*p == '%')
            size_h = -size_h;
    }
}

} // namespace qorhtml
