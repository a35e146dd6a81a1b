/*
 * Finds the first character to keep and copies from there, so empty text stays empty.
 */
#include "leading_zeros.h"

namespace panelscope {

std::string strip_leading_zeros(const std::string& text)
{
    size_t from = 0;
    while (from + 1 < text.size() && text[from] == '0')
        ++from;
    return text.substr(from);
}

} // namespace panelscope
