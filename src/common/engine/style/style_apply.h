#pragma once

#include "common/engine/html_core.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace qorhtml {

// Style application: turns an element's declaration table, attributes and inherited style into the
// fields of its Block and into the inherited style handed to its content. Used by the document build.

// The root font from the declarations of "body" (row 0), read directly rather than through FontStyle::parse.
HtmlCore::FontStyle rootFont(const HtmlCore& core, HtmlCore::DeclarationTable table);

// Appends a new Block where its position puts it: the nearest positioned ancestor for absolute, the root
// for fixed, else `parent`; the Block's parent becomes that Block.
void attachBlock(HtmlCore& core, const boost::shared_ptr<HtmlCore::Block>& block, HtmlCore::Block* parent);

// position, its offsets and z-index of row 0; a z-index sets the Block's own level, enters the engine's set
// and, when `record` is given, reaches the element's content.
void applyPosition(HtmlCore& core, HtmlCore::Block* block, HtmlCore::DeclarationTable table,
                   HtmlCore::InheritedStyle* record);

// The computed style of a block element (the steps from the dir attribute to overflow), attaching the Block
// on the way. `record` is the element's copy of its level's inherited style.
void applyBlockStyle(HtmlCore& core, const boost::shared_ptr<HtmlCore::Block>& block,
                     HtmlCore::InheritedStyle& record, HtmlCore::DeclarationTable table,
                     HtmlCore::Block* parent);

// The presentation fixed by the element kind (center, ol, th, td, table-cell display), after applyBlockStyle.
void applyElementPresentation(HtmlCore::Block* block, HtmlCore::InheritedStyle& record,
                              HtmlCore::DeclarationTable table);

// A border image per interaction state, as the back end makes them.
void applyBorderImages(HtmlCore& core, HtmlCore::Block* block, HtmlCore::DeclarationTable table);

// Border defaults where the style gives none: `width` pixels, the style of each interaction state, `color`.
void applyDefaultBorders(CSSBox& box, int width, const uint32_t (&styles)[CSS::kStateCount], uint32_t color);
// The same with one style for every state.
void applyDefaultBorders(CSSBox& box, int width, uint32_t style, uint32_t color);

// Border defaults of text-like controls where the style gives none: 1 px solid #777777.
void applyControlBorders(CSSBox& box);

// The width and height attributes of an element (pixels where no unit is given).
void applySizeAttributes(HtmlCore::Block* block);

// The declarations a span applies to its inline record: background colours, font, white space and breaking.
void applySpanStyle(HtmlCore::InheritedStyle& record, HtmlCore::DeclarationTable table);

// The white-space, word-wrap and word-break declarations of row 0 into a record.
void applyWhiteSpace(HtmlCore::InheritedStyle& record, HtmlCore::DeclarationTable table);

// Table borders, spacing and layout, and the defaults its cells take, after the table's content.
void finishTable(HtmlCore::Block* table, HtmlCore::DeclarationTable declarations);

} // namespace qorhtml
