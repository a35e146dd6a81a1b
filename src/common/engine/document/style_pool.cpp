#include "common/engine/document/style_pool.h"

#include "common/geometry/css_box.h"

#include <unordered_set>

namespace qorhtml {

namespace {

typedef HtmlCore::FontStyle FontStyle;

constexpr std::size_t kMaxBucket = 8;

// A multiply-xorshift mix, one step per 32-bit word.
struct Hash {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(uint32_t v)
    {
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    void add(const CSSValue& v)
    {
        add(static_cast<uint32_t>(v.unit));
        add(static_cast<uint32_t>(v.number));
    }
};

bool fixedValue(const CSSValue& v)
{
    return v.unit == 0 || v.unit == 1;
}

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
    bool fixed = true;
    eachGroup(box, [&fixed](const CSSValue* group) {
        for (int i = 0; i < 4; ++i)
            fixed = fixed && fixedValue(group[i]);
    });
    return fixed;
}

// The lengths of the four sides and the normal state's border: equal boxes hash equal, and boxes
// that differ only elsewhere share a bucket (which identical() tells apart).
uint64_t hashOf(const CSSBox& box)
{
    Hash h;
    for (int side = 0; side < 4; ++side) {
        h.add(box.margins[side]);
        h.add(box.border_widths[side]);
        h.add(box.paddings[side]);
        h.add(box.border_colors[0][side]);
        h.add(box.border_styles[0][side]);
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
void intern(boost::shared_ptr<T>& object, uint64_t hash, Map& pool, std::size_t& entries, std::size_t limit,
            std::unordered_set<const void*>& pooled)
{
    auto found = pool.find(hash);
    if (found != pool.end()) {
        for (const auto& candidate : found->second) {
            if (candidate == object)
                return;
            if (identical(*candidate, *object)) {
                object = candidate;
                return;
            }
        }
    }
    // a bucket holds a few colliding, unequal styles at most, so a Block costs a few compares
    if (entries >= limit || (found != pool.end() && found->second.size() >= kMaxBucket))
        return;
    pool[hash].push_back(object);
    pooled.insert(object.get());
    ++entries;
}

} // namespace

void StylePool::share(HtmlCore::Block& block)
{
    share_box(block);
    // most Blocks took their font from a neighbour already, which is then in the pool
    if (!block.font || pooled_.count(block.font.get()))
        return;
    // a percentage line height equals nothing: it is resolved in place per Block
    if (fixedValue(block.font->line_height))
        intern(block.font, hashOf(*block.font), fonts_, entries_, kMaxEntries, pooled_);
}

void StylePool::share_box(HtmlCore::Block& block)
{
    if (!block.box || pooled_.count(block.box.get()))
        return;
    if (shareable(*block.box))
        intern(block.box, hashOf(*block.box), boxes_, entries_, kMaxEntries, pooled_);
}

} // namespace qorhtml
