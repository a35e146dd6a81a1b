/*
 * Builds the escaped text in one pass over the input bytes and swaps it in at the end. References
 * written to the output are not scanned again, so the "&" of an inserted "&lt;" stays as it is.
 */
#include "common/base/html_escape.h"

namespace qorhtml {

void html_escape(std::string& text)
{
    std::string out;
    // The extra eighth is only a first guess at the growth; the string still grows when more is
    // needed.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '\n':
            out += "<br>";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
        case '\r':
        case '\0':
            out.push_back(' ');
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    text.swap(out);
}

} // namespace qorhtml
