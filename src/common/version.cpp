/*
 * Supplies the version as a string literal, valid for the whole run.
 */
#include "common/version.h"

namespace qorhtml {

const char* libraryVersion()
{
    return "0.1.0";
}

} // namespace qorhtml
