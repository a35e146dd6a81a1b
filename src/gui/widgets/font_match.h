#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorgui {

// One toolkit font: its name in lower case without its style words, the style word built from
// those words (bit 0 italic, bits 4-7 width class, bits 8-11 weight class, as the engine's
// FontStyle), and the toolkit's font number.
struct FontEntry {
    std::string family;
    int style = 0;
    int font = 0;
};

// A generic family name and the family it stands for.
struct FontAlias {
    std::string name;
    std::string target;
};

// The seven aliases, in the order they are tried: generic names point to the DejaVu families.
const std::vector<FontAlias>& font_aliases();

// The entry for a toolkit font name, or nothing for a name the list leaves out (a synthesised
// " light bold " face).
std::optional<FontEntry> parse_font_name(const std::string& name, int font);
// The entries of a list of toolkit font names (font number = index), sorted by family ignoring
// case, then by style.
std::vector<FontEntry> make_font_list(const std::vector<std::string>& names);

// How much a requested family resembles a name: the largest int when both are equal, else the
// sum over every pair of a request word and a name word of their common prefix length.
int font_name_similarity(const std::string& request, const std::string& name);

// Maps a family and a style word to the closest font of a list: the family by similarity (with
// the aliases as a second chance), then the face by width, slant and weight. Results are cached;
// the cache is emptied when it holds more than kCacheLimit entries.
class FontMatcher {
public:
    static constexpr std::size_t kCacheLimit = 256;

    FontMatcher() = default;
    // A sorted list, as make_font_list gives it.
    explicit FontMatcher(std::vector<FontEntry> list) : list_(std::move(list)) {}

    // The toolkit font number for the request; 0 (the toolkit's default font) for an empty list,
    // which is not cached.
    int find(const std::string& family, unsigned style);

    const std::vector<FontEntry>& list() const { return list_; }
    void set_list(std::vector<FontEntry> list) { list_ = std::move(list); }
    std::size_t cache_size() const { return cache_.size(); }
    void clear_cache() { cache_.clear(); }

private:
    const FontEntry* closest_family(const std::string& request) const;

    std::vector<FontEntry> list_;
    std::map<std::string, int> cache_;
};

// The process-wide font list over the toolkit's fonts, filled by the first call that finds any
// (fonts installed later are not seen). Toolkit thread only; it opens the display.
void build_font_list();
// The toolkit font number for a family and style word from the process-wide list; 0 when the
// toolkit reports no fonts.
int find_font(const std::string& family, unsigned style);
// The process-wide list and matcher (for tests and tools).
FontMatcher& process_fonts();
// The names the toolkit reports for its fonts, in font-number order (opens the display).
std::vector<std::string> toolkit_font_names();

} // namespace qorgui
