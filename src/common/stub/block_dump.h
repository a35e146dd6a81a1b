#pragma once

#include "common/engine/html_core.h"

#include <string>

namespace qorhtml {

// The Block tree of an engine as text, one line per Block, for golden files and htmldump:
//   <indent><type> @x,y wxh [field=value ...] ["text"]
// Indent is two spaces per level. Only fields that differ from a fresh Block are written (the font
// only where it differs from the parent's), in a fixed order, so the format stays stable as the
// engine grows. Texts are quoted with \n, \t, \", \\, \xNN for other control bytes and \u{XXXX}
// for the bidi controls.
std::string dumpBlockTree(const HtmlCore& core);

// The line of one Block in that format, without indent or line end.
std::string dumpBlockLine(const HtmlCore::Block& block);

}  // namespace qorhtml
