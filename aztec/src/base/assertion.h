#pragma once

namespace aztec {

// An internal invariant of the generator was broken: a programming error, not
// bad input. Stops the program in every build type, naming the source unit and
// the condition, like a failed assertion.
[[noreturn]] void assertion_failed(const char* unit, const char* expression);

// Stops the program unless `ok`.
inline void require(bool ok, const char* unit, const char* expression)
{
    if (!ok)
        assertion_failed(unit, expression);
}

} // namespace aztec
