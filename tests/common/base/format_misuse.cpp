// Compiled by a test, never linked: the compiler must reject the call below, because format()
// declares printf checking of its arguments.
#include "common/base/format.h"

#include <string>

void passesTextForNumber(std::string& out)
{
    qorhtml::format(out, "%d items", "three");
}
