#pragma once

#include "common/css/css.h"

#include <string>

namespace qorhtml {

// Number of a supported property name (ASCII letters in either case, nothing trimmed), or 0.
CSS::Property css_property(const std::string& name);

// Expands the shorthand declarations of one rule set in place; repeating it gives the same map.
void expand_declarations(CSS::Declarations& map);

} // namespace qorhtml
