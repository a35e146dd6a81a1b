#include "gui/widgets/font_match.h"

#include "common/base/string_helpers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <limits>

namespace qorgui {

namespace {

constexpr int kItalic = 1;
constexpr int kWidthShift = 4;
constexpr int kWeightShift = 8;

struct StyleWord {
    const char* word; // with one space before and after
    int value;        // width or weight class
};

// Tried in this order, the first found wins: a longer word before the word it ends with.
constexpr StyleWord kWidthWords[] = {
    {" ultra-condensed ", 1}, {" extra-condensed ", 2}, {" semi-condensed ", 4}, {" condensed ", 3},
    {" semi-expanded ", 6},   {" extra-expanded ", 8},  {" ultra-expanded ", 9}, {" expanded ", 7},
};
constexpr StyleWord kWeightWords[] = {
    {" thin ", 1},      {" extra-light ", 2}, {" light ", 3}, {" medium ", 5},
    {" semi-bold ", 6}, {" extra-bold ", 8},  {" bold ", 7},  {" black ", 9},
};

// Erases the first occurrence of the word together with its leading space (its trailing space
// stays to separate what follows); false when it does not occur.
bool take_word(std::string& name, const char* word)
{
    const std::size_t at = name.find(word);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(word) - 1);
    return true;
}

template <std::size_t N> int take_first_of(std::string& name, const StyleWord (&words)[N])
{
    for (const StyleWord& w : words)
        if (take_word(name, w.word))
            return w.value;
    return 0;
}

int common_prefix(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return static_cast<int>(i);
}

int similarity(const std::string& request, const std::vector<std::string>& request_words,
               const std::string& name)
{
    if (request == name)
        return INT_MAX;
    std::vector<std::string> name_words;
    qorhtml::splitWords(name_words, name);
    int64_t sum = 0;
    for (const std::string& r : request_words)
        for (const std::string& n : name_words)
            sum += common_prefix(r, n);
    // below the score of equal names, however long the request
    return static_cast<int>(std::min<int64_t>(sum, INT_MAX - 1));
}

// The family score divided by the name's length; a name without bytes scores infinitely when
// the request is empty too (equal), else 0.
double family_score(const std::string& request, const std::vector<std::string>& request_words,
                    const std::string& name)
{
    const int score = similarity(request, request_words, name);
    if (name.empty())
        return score == INT_MAX ? std::numeric_limits<double>::infinity() : 0.0;
    return static_cast<double>(score) / static_cast<double>(name.size());
}

int mapped_weight(int style)
{
    const int c = (style >> kWeightShift) & 15;
    if (c == 0 || c == 4)
        return 4;
    return c < 4 ? c - 1 : c + 1;
}

int mapped_width(int style)
{
    const int c = (style >> kWidthShift) & 15;
    if (c == 0 || c == 5)
        return 5;
    return c < 5 ? c - 1 : c + 1;
}

int face_distance(int request, int entry)
{
    return std::abs(mapped_width(request) - mapped_width(entry)) +
           100 * std::abs((request & kItalic) - (entry & kItalic)) +
           10 * std::abs(mapped_weight(request) - mapped_weight(entry));
}

} // namespace

const std::vector<FontAlias>& font_aliases()
{
    static const std::vector<FontAlias> aliases = {
        {"serif default", "dejavu serif"},       {"sans default", "dejavu sans"},
        {"mono default", "dejavu sans mono"},    {"times default", "dejavu serif"},
        {"helvetica default", "dejavu sans"},    {"arial default", "dejavu sans"},
        {"courier default", "dejavu sans mono"},
    };
    return aliases;
}

std::optional<FontEntry> parse_font_name(const std::string& name, int font)
{
    std::string n = " " + qorhtml::toLower(name) + " ";
    // a bold face synthesised from a light one
    if (n.find(" light bold ") != std::string::npos)
        return std::nullopt;
    FontEntry entry;
    entry.font = font;
    if (take_word(n, " italic "))
        entry.style |= kItalic;
    entry.style |= take_first_of(n, kWidthWords) << kWidthShift;
    entry.style |= take_first_of(n, kWeightWords) << kWeightShift;
    // the added spaces; a name of style words only leaves one space, and so the empty family
    n.pop_back();
    if (!n.empty())
        n.erase(0, 1);
    entry.family = n;
    return entry;
}

std::vector<FontEntry> make_font_list(const std::vector<std::string>& names)
{
    std::vector<FontEntry> list;
    list.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::optional<FontEntry> e = parse_font_name(names[i], static_cast<int>(i)))
            list.push_back(std::move(*e));
    std::stable_sort(list.begin(), list.end(), [](const FontEntry& a, const FontEntry& b) {
        const int order = qorhtml::compareNoCase(a.family, b.family);
        return order != 0 ? order < 0 : a.style < b.style;
    });
    return list;
}

int font_name_similarity(const std::string& request, const std::string& name)
{
    std::vector<std::string> words;
    qorhtml::splitWords(words, request);
    return similarity(request, words, name);
}

const FontEntry* FontMatcher::closest_family(const std::string& request) const
{
    std::vector<std::string> words;
    qorhtml::splitWords(words, request);
    const FontEntry* best = nullptr;
    double best_score = 0.0;
    // strictly greater: the first of equal scores wins, and a score of 0 never does
    auto family_pass = [&](const std::string& req, const std::vector<std::string>& req_words) {
        for (const FontEntry& e : list_) {
            const double score = family_score(req, req_words, e.family);
            if (score > best_score) {
                best_score = score;
                best = &e;
            }
        }
    };
    family_pass(request, words);
    const FontAlias* alias = nullptr;
    for (const FontAlias& a : font_aliases()) {
        const double score = family_score(request, words, a.name);
        if (score > best_score) {
            best_score = score;
            alias = &a;
        }
    }
    if (alias) {
        best = nullptr;
        best_score = 0.0;
        std::vector<std::string> target_words;
        qorhtml::splitWords(target_words, alias->target);
        family_pass(alias->target, target_words);
    }
    return best;
}

int FontMatcher::find(const std::string& family, unsigned style)
{
    if (list_.empty())
        return 0;
    const std::string request = qorhtml::toLower(family);
    const std::string key = request + ":" + std::to_string(static_cast<int>(style));
    const auto cached = cache_.find(key);
    if (cached != cache_.end())
        return cached->second;

    const FontEntry* best = closest_family(request);
    const std::string& chosen = best ? best->family : list_.front().family;
    const FontEntry* winner = nullptr;
    int bound = 10000;
    for (const FontEntry& e : list_) {
        if (e.family != chosen)
            continue;
        const int d = face_distance(static_cast<int>(style), e.style);
        if (d < bound) {
            bound = d;
            winner = &e;
        }
    }
    // the chosen family is some entry's, so a face exists; the guard keeps a bad list harmless
    const int font = winner ? winner->font : list_.front().font;
    if (cache_.size() > kCacheLimit)
        cache_.clear();
    cache_[key] = font;
    return font;
}

} // namespace qorgui
