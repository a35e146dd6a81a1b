#pragma once

#include <optional>
#include <string>

// Readings of decimal numbers in the viewer's files. None of them has atoi's undefined overflow.

// atoi's reading (qorhtml::atoiSaturated): leading white space, an optional sign, then digits up to
// the first other byte; no digits read as 0. A value outside int gives nothing.
std::optional<int> leading_int(const std::string& text);

// Exactly one decimal integer: an optional sign and at least one digit, nothing before or after.
// Anything else, or a value outside int, gives nothing.
std::optional<int> exact_int(const std::string& text);
