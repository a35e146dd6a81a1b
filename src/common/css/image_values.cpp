/*
 * Turns the texts of url references, linear gradients and border image properties into values, and
 * works out the colours along a gradient. A gradient passes through three steps: the text is
 * parsed into stops whose positions still carry their units, these become pixels once the length
 * is known, and the colour look-up then takes the stops together with those pixels. The functions
 * share no state. Text of the wrong form gives an empty optional, while the border parsers leave
 * their outputs untouched when there is no word to read.
 */
#include "common/css/image_values.h"

#include "common/base/string_helpers.h"
#include "common/css/css_color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qorhtml {

namespace {

constexpr const char kGradient[] = "linear-gradient(";
// sizeof also counts the terminating zero, so one is taken off to leave the 16 characters of the
// prefix.
constexpr std::size_t kGradientLength = sizeof(kGradient) - 1;

// The white-space separated words of a value; none for an absent one.
std::vector<std::string> wordsOf(const char* text)
{
    std::vector<std::string> words;
    if (text)
        splitWords(words, text);
    return words;
}

// The pieces between commas that stand outside any parentheses, each trimmed: a colour written
// "rgb(1, 2, 3)" stays whole.
std::vector<std::string> splitArguments(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Only commas at depth 0 separate. A stray ')' cannot take the depth below 0, so later commas
    // still split.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')')
            depth = std::max(0, depth - 1);
        else if (text[i] == ',' && depth == 0) {
            pieces.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last piece has no comma after it. This also runs for empty text, so the result always
    // holds at least one piece and the caller may use front().
    pieces.push_back(trim(text.substr(start)));
    return pieces;
}

// The angle a direction piece sets, or nothing when the piece is the first colour stop.
std::optional<int> directionOf(const std::string& piece)
{
    if (piece.compare(0, 2, "to") == 0) {
        const std::string side = trim(piece.substr(2));
        // A side without an entry here, "top" included, gives 0.
        return side == "right" ? 90 : side == "bottom" ? 180 : side == "left" ? 270 : 0;
    }
    // The size test comes first because size() - 3 would wrap around for a shorter piece.
    if (piece.size() >= 3 && piece.compare(piece.size() - 3, 3, "deg") == 0) {
        // into [0, 360) by arithmetic: any int, not only a few turns
        const int degrees = atoiSaturated(piece.c_str()) % 360;
        // The remainder keeps the sign of the dividend: -450 leaves -90, which becomes 270.
        return degrees < 0 ? degrees + 360 : degrees;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> url_reference(const char* value)
{
    if (!value)
        return std::nullopt;
    const std::size_t length = std::strlen(value);
    // "url(" and ")" with something in between
    if (length <= 5 || std::strncmp(value, "url(", 4) != 0 || value[length - 1] != ')')
        return std::nullopt;
    std::size_t begin = 4, end = length - 1;
    while (begin < end && isCSpace(value[begin]))
        ++begin;
    while (end > begin && isCSpace(value[end - 1]))
        --end;
    // Blanks are dropped before the quotes are looked at, so blanks inside the quotes stay part of
    // the reference.
    std::string url(value + begin, end - begin);
    if (!url.empty() && (url.front() == '\'' || url.front() == '"')) {
        // a lone quote opens and closes nothing
        if (url.size() < 2 || url.back() != url.front())
            return std::nullopt;
        url = url.substr(1, url.size() - 2);
    }
    // Both "url( )" and "url('')" get past the length test and end up empty here.
    if (url.empty())
        return std::nullopt;
    return url;
}

std::optional<LinearGradient> parse_linear_gradient(const std::string& value)
{
    if (value.compare(0, kGradientLength, kGradient) != 0)
        return std::nullopt;
    // The last ')' closes the gradient, since colours such as rgb() bring their own. Text after it
    // is ignored.
    const std::size_t close = value.rfind(')');
    if (close == std::string::npos || close < kGradientLength)
        return std::nullopt;
    std::vector<std::string> pieces = splitArguments(value.substr(kGradientLength, close - kGradientLength));
    if (pieces.size() < 2)
        return std::nullopt;
    LinearGradient gradient;
    if (const std::optional<int> angle = directionOf(pieces.front())) {
        gradient.angle = *angle;
        pieces.erase(pieces.begin());
    }
    // Counted again because the direction was one of the pieces: "linear-gradient(90deg, red)" has
    // two pieces but only one stop.
    if (pieces.size() < 2)
        return std::nullopt;
    for (const std::string& piece : pieces) {
        std::vector<std::string> words;
        splitWords(words, piece);
        GradientStop stop;
        stop.color = parse_color(words.empty() ? std::string() : words[0]);
        // A bare number counts as pixels. Without a second word the unit stays 0, which
        // gradient_positions takes as not given.
        if (words.size() > 1)
            stop.position.parse(words[1].c_str(), 1);
        gradient.stops.push_back(stop);
    }
    return gradient;
}

int gradient_direction(int angle)
{
    // Adding 45 moves the borders between sides to 45, 135, 225 and 315: 44 gives 0 and 45 gives
    // 1. From 315 on the quotient is 4, which the remainder brings back to 0.
    return ((angle + 45) / 90) % 4;
}

std::vector<int64_t> gradient_positions(const std::vector<GradientStop>& stops, int64_t length)
{
    const std::size_t n = stops.size();
    // -1 marks a position not given. Parsed numbers have no sign, so a given position is not
    // mistaken for it as long as the length is not negative.
    std::vector<int64_t> p(n, -1);
    if (n == 0)
        return p;
    for (std::size_t i = 0; i < n; ++i) {
        const CSSValue& v = stops[i].position;
        if (v.unit == 2)
            p[i] = int64_t(v.number) * length / 100;
        else if (v.unit != 0)
            p[i] = v.pixels;
    }
    if (p[0] < 0)
        p[0] = 0;
    // Both ends must be set before the loop below: its search for the next set stop has no bounds
    // check and relies on the last one, which takes a length of 0 or more.
    if (p[n - 1] < 0)
        p[n - 1] = length;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (p[i] < 0) {
            // a run of unset stops up to the next set one, spread evenly
            std::size_t next = i;
            while (p[next] < 0)
                ++next;
            int64_t previous = p[i - 1];
            // Each step divides what is left by the intervals left. For 0, unset, unset, 90 the
            // first is (90 + 0 * 2) / 3 = 30 and the second (90 + 30 * 1) / 2 = 60.
            for (int64_t intervals = int64_t(next - i + 1); intervals > 1; --intervals) {
                const std::size_t k = next - std::size_t(intervals) + 1;
                p[k] = (p[next] + previous * (intervals - 1)) / intervals;
                previous = p[k];
            }
        }
        // Also corrects filled stops when the next set one lies further back: between 80 and 20
        // the midpoint 50 is raised to 80.
        if (p[i] < p[i - 1])
            p[i] = p[i - 1];
    }
    return p;
}

uint32_t gradient_color(const std::vector<GradientStop>& stops, const std::vector<int64_t>& positions,
                        int64_t i)
{
    if (stops.empty() || positions.size() != stops.size())
        return 0;
    if (i < positions[0])
        return stops[0].color;
    for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
        const int64_t from = positions[k], to = positions[k + 1];
        // Two stops at one position make a hard colour change, and skipping them avoids a division
        // by zero. A pair that is passed over leaves i at or beyond its end, so i - from is not
        // negative for the next pair.
        if (from == to || i >= to)
            continue;
        // With stops at 0 and 90, pixel 30 gives 33.3, so the second colour weighs 33 percent.
        const double t = std::round(double(i - from) * 100.0 / double(to - from));
        return blend_color(stops[k].color, stops[k + 1].color, unsigned(std::clamp(t, 0.0, 100.0)));
    }
    return stops.back().color;
}

void parse_border_sides(const char* text, int default_unit, CSSValue sides[4])
{
    const std::vector<std::string> words = wordsOf(text);
    if (words.empty())
        return;
    CSSValue v[4];
    // Words after the fourth are ignored. At least one exists here, so n - 1 below is a valid row.
    const std::size_t n = std::min<std::size_t>(words.size(), 4);
    for (std::size_t i = 0; i < n; ++i)
        v[i].parse(words[i].c_str(), default_unit);
    // top, right, bottom, left from one to four words
    static const int kFrom[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    // For "1 2 3" the row is {0, 1, 2, 1}: top 1, right 2, bottom 3 and left 2.
    for (int s = 0; s < 4; ++s)
        sides[s] = v[kFrom[n - 1][s]];
}

void parse_border_repeat(const char* text, int& horizontal, int& vertical)
{
    const std::vector<std::string> words = wordsOf(text);
    if (words.empty())
        return;
    auto mode = [](const std::string& word) {
        return word == "repeat" ? 1 : word == "round" ? 2 : word == "space" ? 3 : 0;
    };
    // An unknown word sets 0 rather than keeping the old mode.
    horizontal = mode(words[0]);
    vertical = words.size() > 1 ? mode(words[1]) : horizontal;
}

std::string border_image_key_text(const std::vector<std::string>& slice_words, const std::string& reference,
                                  const std::string& base, const char* width, const char* outset,
                                  const char* repeat)
{
    std::string text;
    for (const std::string& word : slice_words)
        text += word + ":";
    // A null text and an empty one give the same key. Anything else that comes to affect the image
    // must be added here, or different images would share a key.
    return text + reference + ":" + base + ":" + (width ? width : "") + ":" + (outset ? outset : "") + ":" +
           (repeat ? repeat : "");
}

} // namespace qorhtml
