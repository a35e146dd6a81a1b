#pragma once

#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"

#include <string>

namespace qortest {

// The structure of a subtree in one line: type names, children in parentheses, texts quoted,
// e.g. table(tr(td("a"))). Bidi controls appear as <RLE>, <PDF>, ... inside the quotes.
std::string shape(const qorhtml::HtmlCore::Block& block);
// The shape of the root's children.
std::string shape(const qorhtml::HtmlCore& core);

// The first Block of a type in document order (depth first), or null.
qorhtml::HtmlCore::Block* findType(qorhtml::HtmlCore::Block& from, int type);

}  // namespace qortest
