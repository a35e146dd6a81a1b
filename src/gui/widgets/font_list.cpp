/*
 * Fills one process-wide matcher from the toolkit's fonts at first need and answers lookups from
 * it.
 */
#include "gui/widgets/font_match.h"

#include <FL/Fl.H>

namespace qorgui {

FontMatcher& process_fonts()
{
    static FontMatcher fonts;
    return fonts;
}

std::vector<std::string> toolkit_font_names()
{
    const int n = Fl::set_fonts(nullptr);
    std::vector<std::string> names;
    names.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (int i = 0; i < n; ++i) {
        const char* name = Fl::get_font_name(static_cast<Fl_Font>(i), nullptr);
        // A missing name still takes a slot, since the index is the font number.
        names.push_back(name ? name : "");
    }
    return names;
}

void build_font_list()
{
    FontMatcher& fonts = process_fonts();
    // An empty list is built again at the next call.
    if (fonts.list().empty())
        fonts.set_list(make_font_list(toolkit_font_names()));
}

int find_font(const std::string& family, unsigned style)
{
    build_font_list();
    return process_fonts().find(family, style);
}

} // namespace qorgui
