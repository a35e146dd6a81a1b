#pragma once

#include "common/engine/html_core.h"

#include <string>

namespace qorhtml {

// The Block tree of an engine as text, one line per Block, for golden files and htmldump:
//   <indent><type> @x,y wxh [screen=X,Y,WxH] [baseline=B] [content=WxH] [extent=WxH] [field=value ...]
//   ["text"]
// @x,y wxh is the layout in CSS pixels (position in the parent, margin box); screen= the device
// rectangle of the last placement (not written for text runs and hidden elements, which are never
// placed); baseline, content and extent only where they differ from -1 and the box size.
// Indent is two spaces per level. Only fields that differ from a fresh Block are written (the font
// only where it differs from the parent's), in a fixed order, so the format stays stable as the
// engine grows. Texts are quoted with \n, \t, \", \\, \xNN for other control bytes and \u{XXXX}
// for the bidi controls.
std::string dumpBlockTree(const HtmlCore& core);

// The line of one Block in that format, without indent or line end.
std::string dumpBlockLine(const HtmlCore::Block& block);

} // namespace qorhtml
