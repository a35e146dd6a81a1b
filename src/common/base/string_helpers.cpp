/*
 * Splits, trims, compares and parses byte strings. White space is judged by the fixed set in
 * isCSpace, whereas case folding goes through tolower and so follows the C locale of the process.
 * The splitting functions empty their output vector before reading the text, so the text must not
 * be an element of that vector.
 */
#include "common/base/string_helpers.h"

#include "common/base/saturate.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace qorhtml {

bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void splitWords(std::vector<std::string>& words, const std::string& text)
{
    words.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isCSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isCSpace(text[i]))
            ++i;
        // False only when trailing white space ended the text, which must not yield an empty word.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
}

void split(std::vector<std::string>& parts, const std::string& text, char separator, bool trimParts)
{
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        parts.push_back(trimParts ? trim(part) : std::move(part));
        // Tested after the push, so a trailing separator still yields its empty part: "a,,b,"
        // gives "a", "", "b" and "".
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void splitQuoted(std::vector<std::string>& tokens, const std::string& text)
{
    tokens.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (isCSpace(text[i])) {
            ++i;
            continue;
        }
        const char quote = text[i];
        // A quote counts only at the start of a token: ab"c d" gives ab"c and d". Text right after
        // a closing quote begins a new token, so 'a'b gives a and b, and '' gives an empty token.
        if (quote == '\'' || quote == '"') {
            const std::size_t close = text.find(quote, i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            tokens.push_back(text.substr(i + 1, end - i - 1));
            i = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !isCSpace(text[i]))
            ++i;
        tokens.push_back(text.substr(start, i - start));
    }
}

std::string trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isCSpace(text[begin]))
        ++begin;
    while (end > begin && isCSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string toLower(const std::string& text)
{
    std::string out(text);
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int compareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // With equal common parts the shorter string sorts first: "abc" before "ABCD".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool getEnv(const char* name, std::string& value)
{
    if (!name)
        return false;
    const char* found = std::getenv(name);
    if (!found)
        return false;
    // A variable that is set but empty also arrives here and counts as found.
    value = found;
    return true;
}

int getUnsupportedInt()
{
    return 0;
}

int atoiSaturated(const char* text, bool* beyond)
{
    while (isCSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::int64_t value = 0;
    // Once value passes INT_MAX the remaining digits are skipped without being added, so it never
    // exceeds 21474836479 and cannot overflow 64 bits. "-2147483648" collects 2147483648 and is
    // negated to exactly INT_MIN, which is not beyond the range.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT_MAX)
            value = value * 10 + (*text - '0');
    if (negative)
        value = -value;
    if (beyond)
        *beyond = value < INT_MIN || value > INT_MAX;
    return saturate_int32(value);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace qorhtml
