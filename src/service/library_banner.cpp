/*
 * Returns one string literal, whose date and time are fixed at compilation.
 */
#include "service/library_banner.h"

namespace qorgui {

const char* libraryBanner()
{
    return "libqorgui 2.20.1 " __DATE__ " " __TIME__;
}

} // namespace qorgui
