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

// Whether the path's extension (after its last '.') is exactly "html": a dialog file of that name
// goes to a terminal as the content of its body.
bool has_html_extension(const std::string& path);

// Whether a dialog file is read as a whole HTML document rather than as the content of a body:
// only a file named "*.html" (exactly, case kept) whose text has a body start tag. Without one the
// engine would drop every element of a whole document, while a terminal, which takes a text
// without a body element whole as the body's content, shows it: such a file is the body's content
// too. The viewer and the tools that show a dialog file (htmldump, dialogshot) all read it so.
bool is_whole_document(const std::string& path, const std::string& text);

} // namespace qorhtml
