#pragma once

#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"

#include <memory>
#include <string>

namespace qortest {

// The structure of a subtree in one line: type names, children in parentheses, texts quoted,
// e.g. table(tr(td("a"))). Bidi controls appear as <RLE>, <PDF>, ... inside the quotes. The pieces
// that inline layout cuts out of lines (and SPACE or FRAGMENT Blocks made by hand) are left out: the
// shape is what the build made.
std::string shape(const qorhtml::HtmlCore::Block& block);
std::string childShapes(const qorhtml::HtmlCore::Block& block);
// The shape of the root's children.
std::string shape(const qorhtml::HtmlCore& core);

// Removes the line pieces of the last layout (and SPACE or FRAGMENT Blocks made by hand) from a
// subtree, leaving what the build made (for tests of the build that index children).
void dropLinePieces(qorhtml::HtmlCore::Block& block);

// The first Block of a type in document order (depth first), or null.
qorhtml::HtmlCore::Block* findType(qorhtml::HtmlCore::Block& from, int type);

// The type and those fields of a Block's dump line that `want` names, in the line's order: neither the
// geometry nor fields `want` does not name, so that a test sees only what it is about. `want` is
// written as a dump line without the geometry, e.g. "div display=block width=50%".
std::string dumpFields(const std::string& line, const std::string& want);

// A device-less engine of width x height at zoom 1 with `body` loaded as the page's body. Its default
// font (12 px) advances 6 px per character, ascent 9, descent 3.
std::unique_ptr<qorhtml::StubBackend> loaded(const std::string& body, int width = 240, int height = 320);

// The Block the page names with id or name `name`, or null.
qorhtml::HtmlCore::Block* named(qorhtml::StubBackend& engine, const std::string& name);

// A child of `parent` with the given type and text, placed at (x, y) with size w x h: screen rectangle,
// margin box and extent alike (device pixels at zoom 1, where screen and CSS sizes are the same).
qorhtml::HtmlCore::Block* addPlaced(qorhtml::StubBackend& engine, qorhtml::HtmlCore::Block* parent, int type,
                                    int x, int y, int w, int h, const std::string& text = "");

} // namespace qortest
