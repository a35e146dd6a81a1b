#pragma once

#include "common/engine/html_core.h"

#include <boost/shared_ptr.hpp>

namespace qorhtml {

// Style application: turns an element's declaration table, attributes and inherited style into the
// fields of its Block and into the inherited style handed to its content. Used by the document build.

typedef const char* (*DeclarationRows)[CSS::kPropertyCount];

// The root font from the declarations of "body" (row 0), read directly rather than through FontStyle::parse.
HtmlCore::FontStyle rootFont(const HtmlCore& core, DeclarationRows table);

// Appends a new Block where its position puts it: the nearest positioned ancestor for absolute, the root
// for fixed, else `parent`; the Block's parent becomes that Block.
void attachBlock(HtmlCore& core, const boost::shared_ptr<HtmlCore::Block>& block, HtmlCore::Block* parent);

// position, its offsets and z-index of row 0; a z-index sets the Block's own level, enters the engine's set
// and, when `record` is given, reaches the element's content.
void applyPosition(HtmlCore& core, HtmlCore::Block* block, DeclarationRows table, HtmlCore::InheritedStyle* record);

// The computed style of a block element (the steps from the dir attribute to overflow), attaching the Block
// on the way. `record` is the element's copy of its level's inherited style.
void applyBlockStyle(HtmlCore& core, const boost::shared_ptr<HtmlCore::Block>& block, HtmlCore::InheritedStyle& record,
                     DeclarationRows table, HtmlCore::Block* parent);

// The presentation fixed by the element kind (center, ol, th, td, table-cell display), after applyBlockStyle.
void applyElementPresentation(HtmlCore::Block* block, HtmlCore::InheritedStyle& record, DeclarationRows table);

// A border image per interaction state, as the back end makes them.
void applyBorderImages(HtmlCore& core, HtmlCore::Block* block, DeclarationRows table);

// Border defaults of text-like controls where the style gives none: 1 px solid #777777.
void applyControlBorders(CSSBox& box);

// The declarations a span applies to its inline record: background colours, font, white space and breaking.
void applySpanStyle(HtmlCore::InheritedStyle& record, DeclarationRows table);

// The white-space, word-wrap and word-break declarations of row 0 into a record.
void applyWhiteSpace(HtmlCore::InheritedStyle& record, DeclarationRows table);

// Table borders, spacing and layout, and the defaults its cells take, after the table's content.
void finishTable(HtmlCore::Block* table, DeclarationRows declarations);

}  // namespace qorhtml
