#include "common/css/sheet_cache.h"

#include "common/css/css_scanner.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace qorhtml {

namespace {

// What a cached sheet was made from. A head sheet names its base by the object (weakly, so that the
// cache keeps no base alive and a freed base is never mistaken for a new one at its address); a base
// without rules counts by its directory alone, which is all it gives the result.
struct Key {
    enum Kind { kNoBase, kEmptyBase, kBase, kFile } kind;
    boost::weak_ptr<CSS> base;
    const CSS* base_address = nullptr;
    std::string base_dir_of_base;
    std::string text;
    std::string base_dir;

    bool matches(const Key& other) const
    {
        if (kind != other.kind || text.size() != other.text.size() || base_dir != other.base_dir ||
            base_dir_of_base != other.base_dir_of_base)
            return false;
        if (kind == kBase) {
            const boost::shared_ptr<CSS> held = base.lock();
            if (!held || held.get() != other.base_address)
                return false;
        }
        return text == other.text;
    }
};

struct Entry {
    Key key;
    boost::shared_ptr<CSS> sheet;
    bool complete = true;
};

// Most recently used first.
struct Cache {
    std::mutex mutex;
    std::list<Entry> entries;
    size_t text_bytes = 0;
    size_t hits = 0;
    size_t misses = 0;
};

Cache& cache()
{
    // Created on first use and never freed, so late users at process exit still find it.
    static Cache* const instance = new Cache;
    return *instance;
}

std::optional<Entry> find(const Key& key)
{
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (!it->key.matches(key))
            continue;
        ++c.hits;
        c.entries.splice(c.entries.begin(), c.entries, it);
        return c.entries.front();
    }
    ++c.misses;
    return std::nullopt;
}

// Keeps a new sheet unless its text alone is over the bound; drops the least recently used ones and
// those whose base is gone to stay within the bounds. When another thread cached the same sheet in
// the meantime, that one is answered, so that every user shares one.
Entry keep(Entry entry)
{
    if (entry.key.text.size() > kMaxTextBytes / 4)
        return entry;
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const Entry& existing : c.entries)
        if (existing.key.matches(entry.key))
            return existing;
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        if (it->key.kind == Key::kBase && it->key.base.expired()) {
            c.text_bytes -= it->key.text.size();
            it = c.entries.erase(it);
        } else {
            ++it;
        }
    }
    c.text_bytes += entry.key.text.size();
    c.entries.push_front(entry);
    while (c.entries.size() > kMaxSheets || c.text_bytes > kMaxTextBytes) {
        c.text_bytes -= c.entries.back().key.text.size();
        c.entries.pop_back();
    }
    return entry;
}

Key headKey(const boost::shared_ptr<CSS>& base, const std::string& text, const std::string& base_dir)
{
    Key key{Key::kNoBase, {}, nullptr, {}, text, base_dir};
    if (base) {
        key.kind = base->rules.empty() ? Key::kEmptyBase : Key::kBase;
        key.base_dir_of_base = base->base_dir;
        if (key.kind == Key::kBase) {
            key.base = base;
            key.base_address = base.get();
        }
    }
    return key;
}

} // namespace

boost::shared_ptr<CSS> cached_style_sheet(const boost::shared_ptr<CSS>& base, const std::string& text,
                                          const std::string& base_dir)
{
    Key key = headKey(base, text, base_dir);
    if (std::optional<Entry> found = find(key))
        return found->sheet;
    boost::shared_ptr<CSS> sheet;
    if (base) {
        // the base is never changed: the file cache, this cache or another engine may hold it
        sheet = boost::make_shared<CSS>();
        sheet->base_dir = base->base_dir;
        sheet->rules = base->rules;
        CSS added(text, base_dir);
        sheet->rules.insert(sheet->rules.end(), added.rules.begin(), added.rules.end());
    } else {
        sheet = boost::make_shared<CSS>(text, base_dir);
    }
    return keep(Entry{std::move(key), sheet, true}).sheet;
}

boost::shared_ptr<CSS> cached_file_sheet(const std::string& text, const std::string& base_dir, bool& complete)
{
    Key key{Key::kFile, {}, nullptr, {}, text, base_dir};
    std::optional<Entry> found = find(key);
    if (!found) {
        auto sheet = boost::make_shared<CSS>();
        sheet->base_dir = base_dir;
        CSS::Scanner scanner(text);
        const bool parsed = sheet->parse(scanner);
        sheet->expand_shorthands();
        found = keep(Entry{std::move(key), sheet, parsed});
    }
    complete = found->complete;
    // a sheet of the caller's own over the shared declarations, which keeps the rule index
    return boost::make_shared<CSS>(*found->sheet);
}

SheetCacheStats sheet_cache_stats()
{
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    SheetCacheStats stats;
    stats.sheets = c.entries.size();
    stats.text_bytes = c.text_bytes;
    stats.hits = c.hits;
    stats.misses = c.misses;
    return stats;
}

void clear_sheet_cache()
{
    Cache& c = cache();
    std::list<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        dropped.swap(c.entries);
        c.text_bytes = 0;
        c.hits = 0;
        c.misses = 0;
    }
}

} // namespace qorhtml
