#pragma once

#include "common/css/css.h"

#include <cstdint>
#include <set>
#include <string>

namespace qorhtml {

// Inserts the pseudo-classes an element carries in an interaction state: 1 ":active", 2 ":focus",
// 3 both, 4 ":disabled"; any other state carries none.
void add_state_pseudo_classes(std::set<std::string>& set, int state);

// Specificity of a selector chain: per compound 65536 for an id, 256 per class or pseudo-class
// and 1 for a tag. Summed in 64 bits so that no chain length can overflow it.
int64_t selector_specificity(const CSS::Selector& selector);

// True when `a` is less specific than `b`.
bool specificity_less(const CSS::Selector* a, const CSS::Selector* b);

// True when every entry of `required` is in `present` (always true for an empty `required`).
bool classes_subset(const std::set<std::string>& required, const std::set<std::string>& present);

} // namespace qorhtml
