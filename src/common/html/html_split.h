#pragma once

#include <string>

namespace qorhtml {

// Flags returned by split_html.
constexpr int kSplitHead = 1; // a head start tag was seen
constexpr int kSplitBody = 2; // a body start tag was seen

// Splits a document that begins with "<html" into head content, body content and the body's
// attribute text (outputs cleared first); 0 when the document is not recognised.
int split_html(const std::string& document, std::string& head, std::string& body,
               std::string& bodyAttributes);

// Content and attribute text of the first complete element named `tag` (any case); outputs
// cleared first. False when no such element ends in the document.
bool extract_element(const std::string& document, const std::string& tag, std::string& content,
                     std::string& attributes);

} // namespace qorhtml
