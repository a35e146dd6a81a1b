/*
 * Serves font requests from a fixed set of renderers in most-recently-used order, moving a hit to
 * the front and reusing the last entry on a miss.
 */
#include "prt/font_cache.h"

#include "prt/freetype_calls.h"

#include <algorithm>

namespace qorprt {

FontCache::FontCache() : FontCache(freetype_calls()) {}

FontCache::FontCache(const FreeTypeCalls& calls)
{
    for (auto& entry : entries_)
        entry = std::make_unique<FontEntry>(calls);
}

TextRenderer& FontCache::select(const std::string& family, int size, int style,
                                const std::string& defaultFamily)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const FontEntry& e = **it;
        if (e.used && e.family == family && e.size == size && e.style == style) {
            // a hit keeps its face: no FreeType call
            std::rotate(entries_.begin(), it, it + 1);
            return entries_[0]->renderer;
        }
    }
    // Entries A B C D become D A B C, and D is then overwritten.
    std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
    FontEntry& e = *entries_[0];
    // Recorded before loading, so repeating a request that fell back is a hit.
    e.family = family;
    e.size = size;
    e.style = style;
    e.used = true;
    if (!e.renderer.select_font(family, size, style))
        e.renderer.select_font(defaultFamily, size, style);
    return e.renderer;
}

} // namespace qorprt
