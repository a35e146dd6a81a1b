#pragma once

#include "prt/rendertext.h"

#include <array>
#include <memory>
#include <string>

namespace qorprt {

struct FreeTypeCalls;

// The fonts of a print job: four renderers, each keeping its face, most recently used first, so
// that switching among up to four fonts loads no face.
class FontCache {
public:
    static constexpr int kEntries = 4;

    // One font: its request as the engine gives it, and the renderer selected for it.
    struct FontEntry {
        explicit FontEntry(const FreeTypeCalls& calls) : renderer(calls) {}
        std::string family;
        int size = 0;
        int style = 0;
        bool used = false; // a fresh entry matches no request
        TextRenderer renderer;
    };

    FontCache();
    // Renderers that reach FreeType through `calls`.
    explicit FontCache(const FreeTypeCalls& calls);

    // Makes the font of the request the most recent and returns its renderer. A request not held
    // takes the least recently used entry; when its font cannot be loaded the renderer selects
    // `defaultFamily` at the same size and style, and the entry keeps the requested family.
    TextRenderer& select(const std::string& family, int size, int style, const std::string& defaultFamily);

    // The renderer of the most recent font.
    TextRenderer& renderer() { return entries_[0]->renderer; }
    // Entry i, 0 the most recent.
    const FontEntry& entry(int i) const { return *entries_[static_cast<std::size_t>(i)]; }

private:
    std::array<std::unique_ptr<FontEntry>, kEntries> entries_;
};

} // namespace qorprt
