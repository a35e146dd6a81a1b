/*
 * Prints the source unit and the broken condition to stderr, then aborts the process.
 */
#include "aztec/src/base/assertion.h"

#include <cstdio>
#include <cstdlib>

namespace aztec {

void assertion_failed(const char* unit, const char* expression)
{
    std::fprintf(stderr, "%s: Assertion `%s' failed.\n", unit, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace aztec
