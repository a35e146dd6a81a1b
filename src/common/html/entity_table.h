#pragma once

#include <cstdint>

namespace qorhtml {

// One named character reference: the name without "&" and ";", and its code point.
struct NamedEntity {
    const char* name;
    int32_t codePoint;
};

constexpr int kNamedEntityCount = 1987;
// Longest name in the table; a longer name cannot match.
constexpr int kNamedEntityMaxLength = 31;

// Sorted bytewise by name followed by ";", then an end marker {nullptr, 0}.
extern const NamedEntity kNamedEntities[kNamedEntityCount + 1];

} // namespace qorhtml
