/*
 * Replaces a Block's box and font with an identical object seen earlier, or remembers them for
 * later Blocks. A hash of the contents picks a bucket and a full comparison inside it decides, so
 * a hash collision alone cannot merge different styles. Objects with values that are resolved per
 * Block stay out of the pool, since a change to a pooled object would show in every Block holding
 * it.
 */
#include "common/engine/build/style_pool.h"

#include "common/style/css_box.h"

namespace qorhtml {

namespace {

typedef HtmlCore::FontStyle FontStyle;

// FNV-1a over 32-bit words.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void add(uint32_t v)
    {
        // Takes the low byte first by shifting, so the machine's byte order does not affect the
        // hash.
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    void add(const CSSValue& v)
    {
        add(static_cast<uint32_t>(v.unit));
        add(static_cast<uint32_t>(v.number));
        add(static_cast<uint32_t>(v.level));
        add(static_cast<uint32_t>(v.pixels));
    }
};

bool fixedValue(const CSSValue& v)
{
    return v.unit == 0 || v.unit == 1;
}

// Compares the stored fields rather than calling ==, so two values match only when their level and
// pixels agree too.
bool identical(const CSSValue& a, const CSSValue& b)
{
    return a.unit == b.unit && a.number == b.number && a.level == b.level && a.pixels == b.pixels;
}

bool identical4(const CSSValue* a, const CSSValue* b)
{
    for (int i = 0; i < 4; ++i)
        if (!identical(a[i], b[i]))
            return false;
    return true;
}

// The length groups of a box, for walking them all.
template <typename Box, typename F> void eachGroup(Box& box, F f)
{
    f(box.margins);
    f(box.border_widths);
    f(box.paddings);
    f(box.radius_h);
    f(box.radius_v);
}

bool shareable(const CSSBox& box)
{
    // A single value with another unit, in any group, keeps the whole box out of the pool.
    bool fixed = true;
    eachGroup(box, [&fixed](const CSSValue* group) {
        for (int i = 0; i < 4; ++i)
            fixed = fixed && fixedValue(group[i]);
    });
    return fixed;
}

// A member hashed here must also count in identical, or boxes that compare identical could land in
// different buckets and not be shared. A member left out of the hash would only make buckets
// longer.
uint64_t hashOf(const CSSBox& box)
{
    Hash h;
    eachGroup(box, [&h](const CSSValue* group) {
        for (int i = 0; i < 4; ++i)
            h.add(group[i]);
    });
    for (int s = 0; s < CSS::kStateCount; ++s)
        for (int side = 0; side < 4; ++side) {
            h.add(box.border_colors[s][side]);
            h.add(box.border_styles[s][side]);
        }
    h.add(static_cast<uint32_t>(box.auto_margins));
    return h.h;
}

bool identical(const CSSBox& a, const CSSBox& b)
{
    return a == b && identical4(a.margins, b.margins) && identical4(a.border_widths, b.border_widths) &&
           identical4(a.paddings, b.paddings) && identical4(a.radius_h, b.radius_h) &&
           identical4(a.radius_v, b.radius_v);
}

uint64_t hashOf(const FontStyle& font)
{
    Hash h;
    for (char c : font.family)
        h.add(static_cast<unsigned char>(c));
    h.add(static_cast<uint32_t>(font.size));
    h.add(font.line_height);
    h.add(static_cast<uint32_t>(font.flags));
    for (uint32_t c : font.color)
        h.add(c);
    h.add(static_cast<uint32_t>(font.text_align));
    return h.h;
}

bool identical(const FontStyle& a, const FontStyle& b)
{
    return a == b && identical(a.line_height, b.line_height);
}

// Takes an identical pooled object, or pools this one while there is room.
template <typename T, typename Map>
void intern(boost::shared_ptr<T>& object, uint64_t hash, Map& pool, std::size_t& entries, std::size_t limit)
{
    auto found = pool.find(hash);
    if (found != pool.end()) {
        for (const auto& candidate : found->second) {
            // The object is already the pooled one, as when the same Block is shared twice.
            if (candidate == object)
                return;
            if (identical(*candidate, *object)) {
                object = candidate;
                return;
            }
        }
    }
    // A full pool still hands out what it holds; a new object simply stays with its Block. The
    // count covers boxes and fonts together.
    if (entries >= limit)
        return;
    pool[hash].push_back(object);
    ++entries;
}

} // namespace

void StylePool::share(HtmlCore::Block& block)
{
    share_box(block);
    // a percentage line height equals nothing: it is resolved in place per Block
    if (block.font && fixedValue(block.font->line_height))
        intern(block.font, hashOf(*block.font), fonts_, entries_, kMaxEntries);
}

void StylePool::share_box(HtmlCore::Block& block)
{
    if (block.box && shareable(*block.box))
        intern(block.box, hashOf(*block.box), boxes_, entries_, kMaxEntries);
}

} // namespace qorhtml
