/*
 * Gives each error code a fixed text; unknown codes share one.
 */
#include "aztec/src/generator_exception.h"

namespace aztec {

const char* generator_exception::what() const noexcept
{
    switch (code_) {
    case 1:
        return "no input data";
    case 2:
        return "too much input data";
    default:
        return "unknown error_code";
    }
}

} // namespace aztec
