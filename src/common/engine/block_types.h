#pragma once

#include <string>

namespace qorhtml {

// The one table of Block types (HtmlCore::Block::Type) with their names and tags.

// The name of a type as the Block dump writes it ("text", "root", "p", ...); "?" for an unknown code.
const char* blockTypeName(int type);
// The tag of an element type, which selectors match ("br", "p", "td", ...); "" for TEXT, SPACE,
// FRAGMENT, HIDDEN, ROOT and unknown codes.
const char* blockTypeTag(int type);
// The type of a block element's lower-cased tag (each gets a Block and a build level of its own);
// -1 for every other tag.
int blockElementType(const std::string& tag);

} // namespace qorhtml
