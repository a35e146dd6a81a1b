#pragma once

#include "aztec/src/aztecgen.h"

#include <string>
#include <vector>

namespace qortest {

// A generated symbol as text rows, top row first ('#' dark, '.' light); empty
// when the generator refuses. `code` receives the generator's result.
std::vector<std::string> aztecRows(const std::string& data, const AztecOptions* options, int* code = nullptr);

// Options with only the given fields marked as set (-1 leaves a field unset).
AztecOptions aztecOptions(int readerInitialization, int symbol, int redundancy);

// Table index of the symbol with this kind and layer count.
int aztecSymbolIndex(bool compact, int layers);

} // namespace qortest
