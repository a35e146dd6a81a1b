/*
 * Wraps the va_list formatter formatHtmlV, collecting its output in a fresh string that is
 * returned by value.
 */
#include "service/format_string.h"

#include "common/base/format.h"

#include <cstdarg>

namespace qorgui {

std::string formatString(const char* fmt, ...)
{
    std::string out;
    va_list args;
    va_start(args, fmt);
    qorhtml::formatHtmlV(out, fmt, args);
    va_end(args);
    return out;
}

} // namespace qorgui
