#include "prt/font_match.h"

#include "common/base/string_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qorprt {

namespace {

// The words of one name in a prefix tree whose nodes count the words passing through them.
// Walking a word of the other name down the tree adds, at each depth, the number of words that
// share that prefix: the sum over all word pairs of their common prefix, in time linear in the
// two names rather than in the product of their word counts.
class WordPrefixIndex {
public:
    explicit WordPrefixIndex(const std::string& name)
    {
        counts_.push_back(0);
        children_.reserve(name.size());
        std::size_t node = 0;
        for (const char c : name) {
            if (qorhtml::isCSpace(c)) {
                node = 0;
                continue;
            }
            auto [it, added] = children_.try_emplace(key(node, c), counts_.size());
            if (added)
                counts_.push_back(0);
            node = it->second;
            ++counts_[node];
        }
    }

    // Sum of the common prefix lengths of every word of `other` with every indexed word; at most
    // one below the largest int, which stands for equal names.
    int similarity(const std::string& other) const
    {
        long long sum = 0;
        std::size_t node = 0;
        bool inTree = true; // the current word's prefix so far is in the tree
        for (const char c : other) {
            if (qorhtml::isCSpace(c)) {
                node = 0;
                inTree = true;
                continue;
            }
            if (!inTree)
                continue;
            const auto it = children_.find(key(node, c));
            if (it == children_.end()) {
                inTree = false;
                continue;
            }
            node = it->second;
            sum += counts_[node];
            if (sum >= INT_MAX - 1)
                return INT_MAX - 1;
        }
        return static_cast<int>(sum);
    }

private:
    static std::uint64_t key(std::size_t node, char c)
    {
        return static_cast<std::uint64_t>(node) << 8 | static_cast<unsigned char>(c);
    }

    std::vector<long long> counts_;
    std::unordered_map<std::uint64_t, std::size_t> children_;
};

int similarity(const WordPrefixIndex& index, const std::string& name, const std::string& other)
{
    return name == other ? INT_MAX : index.similarity(other);
}

// Similarity per byte of the candidate's name; 0 for an empty name, which nothing resembles.
double score(const WordPrefixIndex& index, const std::string& name, const std::string& candidate)
{
    if (candidate.empty())
        return 0;
    return similarity(index, name, candidate) / static_cast<double>(candidate.size());
}

struct Best {
    std::optional<std::size_t> face;
    double score = 0;
};

// The first face with the highest score above 0.
Best bestFamily(const std::vector<FontFace>& faces, const std::string& name)
{
    const WordPrefixIndex index(name);
    Best best;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const double s = score(index, name, faces[i].family);
        if (s > best.score) {
            best.score = s;
            best.face = i;
        }
    }
    return best;
}

// Normal weight lies two steps from its neighbours, normal width likewise.
int weightRank(unsigned style)
{
    const int w = static_cast<int>((style & kStyleWeightMask) >> 8);
    if (w == 0 || w == 4)
        return 4;
    return w < 4 ? w - 1 : w + 1;
}

int widthRank(unsigned style)
{
    const int s = static_cast<int>((style & kStyleWidthMask) >> 4);
    if (s == 0 || s == 5)
        return 5;
    return s < 5 ? s - 1 : s + 1;
}

} // namespace

int font_name_similarity(const std::string& a, const std::string& b)
{
    // the sum is the same both ways: index the shorter name
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    return similarity(WordPrefixIndex(shorter), shorter, longer);
}

int font_style_distance(unsigned requested, unsigned face)
{
    const int italic = static_cast<int>(requested & kStyleItalic) - static_cast<int>(face & kStyleItalic);
    return std::abs(widthRank(requested) - widthRank(face)) + 100 * std::abs(italic) +
           10 * std::abs(weightRank(requested) - weightRank(face));
}

const std::vector<FontAlias>& font_aliases()
{
    static std::once_flag once;
    static std::vector<FontAlias> aliases;
    std::call_once(once, [] {
        aliases = {
            {"serif", "dejavu serif"},
            {"sans", "dejavu sans"},
            {"mono", "dejavu sans mono"},
            {"times default", "dejavu serif"},
            {"helvetica default", "dejavu sans"},
            {"arial default", "dejavu sans"},
            {"courier default", "dejavu sans mono"},
        };
    });
    return aliases;
}

std::optional<std::size_t> match_font(const std::vector<FontFace>& faces,
                                      const std::vector<FontAlias>& aliases, const std::string& family,
                                      unsigned style)
{
    if (faces.empty())
        return std::nullopt;
    std::string name = qorhtml::toLower(family);
    Best best = bestFamily(faces, name);

    // one alias at most: the first with the highest score, when it beats every face
    const WordPrefixIndex index(name);
    const FontAlias* alias = nullptr;
    double aliasScore = best.score;
    for (const FontAlias& a : aliases) {
        const double s = score(index, name, a.name);
        if (s > aliasScore) {
            aliasScore = s;
            alias = &a;
        }
    }
    if (alias) {
        name = alias->target;
        best = bestFamily(faces, name);
    }

    const std::string& chosen = faces[best.face.value_or(0)].family;
    std::size_t pick = 0;
    int nearest = 10000;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].family != chosen)
            continue;
        const int d = font_style_distance(style, faces[i].style);
        if (d < nearest) {
            nearest = d;
            pick = i;
        }
    }
    return pick;
}

} // namespace qorprt
