#include "common/base/bidi_line.h"

#include <fribidi.h>

#include <algorithm>
#include <climits>

namespace qorhtml {

namespace {

bool removedControl(char32_t c)
{
    if (c == 0x200E || c == 0x200F)
        return true; // LRM and RLM
    if (c == 0x00AD || c == 0x200B)
        return false; // soft hyphen and zero-width space: the line breaker needs them
    switch (fribidi_get_bidi_type(c)) {
    case FRIBIDI_TYPE_BN:
    case FRIBIDI_TYPE_LRE:
    case FRIBIDI_TYPE_RLE:
    case FRIBIDI_TYPE_LRO:
    case FRIBIDI_TYPE_RLO:
    case FRIBIDI_TYPE_PDF:
    case FRIBIDI_TYPE_LRI:
    case FRIBIDI_TYPE_RLI:
    case FRIBIDI_TYPE_FSI:
    case FRIBIDI_TYPE_PDI:
        return true;
    default:
        return false;
    }
}

// Blocks of code points whose characters FriBidi never shapes: no Arabic-script joining, no
// ligature, no presentation form (Latin, Greek, Cyrillic, Armenian and their marks, Latin and Greek
// extended, punctuation, currency, letterlike symbols, arrows, mathematical and technical signs, box
// drawing, and the private use area, which the layout's marks come from).
bool neverShaped(char32_t c)
{
    return c < 0x0590 || (c >= 0x1E00 && c < 0x2C00) || (c >= 0xE000 && c <= 0xF8FF);
}

// In a left-to-right paragraph without right-to-left characters, Arabic numbers and explicit
// embeddings, every character resolves to level 0 (its numbers and neutrals take the paragraph's
// direction), so nothing is mirrored or reordered.
bool levelZeroType(FriBidiCharType type)
{
    switch (type) {
    case FRIBIDI_TYPE_LTR:
    case FRIBIDI_TYPE_EN:
    case FRIBIDI_TYPE_ES:
    case FRIBIDI_TYPE_ET:
    case FRIBIDI_TYPE_CS:
    case FRIBIDI_TYPE_NSM:
    case FRIBIDI_TYPE_WS:
    case FRIBIDI_TYPE_ON:
    case FRIBIDI_TYPE_SS:
    case FRIBIDI_TYPE_BS:
        return true;
    default:
        return false;
    }
}

// Whether a left-to-right paragraph can skip FriBidi: every character stays at level 0, is never
// shaped and is never removed (no boundary neutral but the two the line breaker keeps, no explicit
// control, no left-to-right mark).
bool plainLeftToRight(const std::u32string& text, const std::vector<uint32_t>& types)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (!neverShaped(c) || c == 0x200E)
            return false;
        if (!levelZeroType(types[i]) && c != 0x00AD && c != 0x200B)
            return false;
    }
    return true;
}

} // namespace

BidiLine::BidiLine(const std::u32string& source, bool rtl, Resolution resolution)
    : text(source), base_direction(rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR),
      resolved_direction(base_direction)
{
    // FriBidi counts in int: a longer paragraph is cut (no dialog comes near it)
    if (text.size() > static_cast<size_t>(INT_MAX / 4))
        text.resize(INT_MAX / 4);
    const int n = static_cast<int>(text.size());
    types.assign(static_cast<size_t>(n), 0);
    levels.assign(static_cast<size_t>(n), 0);
    if (n == 0)
        return;
    FriBidiChar* chars = reinterpret_cast<FriBidiChar*>(&text[0]);
    fribidi_get_bidi_types(chars, n, types.data());
    // the private use area (break marker, object placeholder) is neutral
    for (int i = 0; i < n; ++i)
        if (text[i] >= 0xE000 && text[i] <= 0xF8FF)
            types[i] = FRIBIDI_TYPE_ON;
    if (!rtl && resolution == Resolution::kAuto && plainLeftToRight(text, types)) {
        // what FriBidi would answer: every level 0 (the highest level plus one is 1), the text
        // unshaped and whole, every line in logical order
        plain_ = true;
        max_level = 1;
        index_map.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            index_map[static_cast<size_t>(i)] = i;
        visual_text.assign(static_cast<size_t>(n), 0);
        visual_map.assign(static_cast<size_t>(n), 0);
        return;
    }
    FriBidiParType direction = resolved_direction;
    // without bracket types, as the older level call resolves them
    max_level = fribidi_get_par_embedding_levels_ex(types.data(), nullptr, n, &direction,
                                                    reinterpret_cast<FriBidiLevel*>(levels.data()));
    resolved_direction = direction;
    std::vector<FriBidiArabicProp> joining(static_cast<size_t>(n), 0);
    fribidi_get_joining_types(chars, n, joining.data());
    fribidi_join_arabic(types.data(), n, reinterpret_cast<FriBidiLevel*>(levels.data()), joining.data());
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_REORDER_NSM | FRIBIDI_FLAG_SHAPE_ARAB_PRES |
                      FRIBIDI_FLAG_SHAPE_ARAB_LIGA,
                  reinterpret_cast<FriBidiLevel*>(levels.data()), n, joining.data(), chars);
    // keep everything but the invisible directional controls, in order
    size_t kept = 0;
    index_map.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (removedControl(text[i]))
            continue;
        text[kept] = text[i];
        types[kept] = types[i];
        levels[kept] = levels[i];
        index_map[kept] = i;
        ++kept;
    }
    text.resize(kept);
    types.resize(kept);
    levels.resize(kept);
    index_map.resize(kept);
    visual_text.assign(kept, 0);
    visual_map.assign(kept, 0);
}

void BidiLine::reorder(int start, int length)
{
    for (int i = start; i < start + length; ++i) {
        visual_text[i] = text[i];
        visual_map[i] = i;
    }
    // at level 0 throughout, every line stands in logical order
    if (plain_)
        return;
    // FriBidi reads and changes only the line's part of each array: it gets that part alone, so a
    // line costs its own length, not the paragraph's
    std::vector<signed char> line_levels(levels.begin() + start, levels.begin() + start + length);
    const FriBidiLevel reordered =
        fribidi_reorder_line(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_REORDER_NSM, types.data() + start,
                             length, 0, base_direction, reinterpret_cast<FriBidiLevel*>(line_levels.data()),
                             reinterpret_cast<FriBidiChar*>(&visual_text[start]), visual_map.data() + start);
    if (reordered == 0) {
        // FriBidi could not reorder (out of memory): the line stays in logical order
        for (int i = start; i < start + length; ++i) {
            visual_text[i] = text[i];
            visual_map[i] = i;
        }
    }
}

std::u32string BidiLine::visual()
{
    const int n = size();
    if (n > 0)
        reorder(0, n);
    whole_line = true;
    return visual_text;
}

void BidiLine::visual_range(std::u32string& out, std::vector<int>& map, int start, int length)
{
    out.clear();
    map.clear();
    const int n = size();
    if (start < 0) {
        length = length < INT_MIN - start ? INT_MIN : length + start;
        start = 0;
    }
    const int d = start >= n ? 0 : (length > n - start ? n - start : length);
    if (d <= 0)
        return;
    reorder(start, d);
    out.assign(visual_text, static_cast<size_t>(start), static_cast<size_t>(d));
    map.assign(visual_map.begin() + start, visual_map.begin() + start + d);
    whole_line = start == 0 && d == n;
}

int BidiLine::logical_index(int v)
{
    const int n = size();
    const bool rtl = base_direction == FRIBIDI_PAR_RTL;
    if (v < 0)
        return rtl ? n : 0;
    if (v >= n)
        return rtl ? 0 : n;
    if (!whole_line)
        visual();
    return visual_map[v];
}

int BidiLine::visual_index(int l, bool& rtl)
{
    const int n = size();
    if (n == 0)
        return 0;
    if (!whole_line)
        visual();
    if (l < 0)
        l = 0;
    rtl = false;
    if (l < n) {
        int position = n - 1;
        for (int v = 0; v < n; ++v)
            if (visual_map[v] == l) {
                position = v;
                break;
            }
        rtl = (levels[l] & 1) != 0;
        return position;
    }
    int position = n - 1;
    for (int v = 0; v < n; ++v)
        if (visual_map[v] == n - 1) {
            position = v;
            break;
        }
    return (levels[n - 1] & 1) == 0 ? position + 1 : position;
}

} // namespace qorhtml
