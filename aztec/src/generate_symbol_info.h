#pragma once

#include "aztec/src/symbol_info.h"

namespace aztec {

struct symbol_format;

// The description of a symbol of the given format.
symbol_info generate_symbol_info(const symbol_format& format, bool reader_initialization);

} // namespace aztec
