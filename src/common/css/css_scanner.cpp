#include "common/css/css_scanner.h"

#include "common/base/encoding.h"

#include <cstring>
#include <limits>

namespace qorhtml {

namespace {

// Offsets are 32-bit with -1 as "nothing remembered": bytes past this limit are never scanned.
constexpr size_t kMaxScanned = static_cast<size_t>(std::numeric_limits<int32_t>::max());
constexpr size_t kNoMatch = static_cast<size_t>(-1);

bool isHex(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

bool isDigit(unsigned char b)
{
    return b >= '0' && b <= '9';
}

// Scanner white space; vertical tab is deliberately not part of it.
bool isSpace(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f';
}

// A byte that stands for itself in an unquoted URL: "!", "#" to "&", "*" to "~" (the backslash
// included) and non-ASCII.
bool isUrlByte(unsigned char b)
{
    return b == 0x21 || (b >= 0x23 && b <= 0x26) || (b >= 0x2A && b <= 0x7E) || b >= 0xA0;
}

unsigned char lower(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}

// Matching of the token patterns over [0, end). Every function returns the offset after its
// match, or kNoMatch; none reads at or past `end`.
class Matcher {
public:
    Matcher(const std::string& text, size_t end)
        : s_(reinterpret_cast<const unsigned char*>(text.data())), end_(end)
    {
    }

    unsigned char at(size_t p) const { return s_[p]; }

    // Unicode escape or escape. A backslash that is the last byte counts as a complete escape.
    size_t escape(size_t p) const
    {
        if (p >= end_ || s_[p] != '\\')
            return kNoMatch;
        if (p + 1 >= end_)
            return p + 1;
        unsigned char b = s_[p + 1];
        if (isHex(b)) {
            size_t q = p + 1;
            while (q < end_ && q < p + 7 && isHex(s_[q]))
                ++q;
            return optionalEscapeSpace(q);
        }
        if (b == '\n' || b == '\r' || b == '\f')
            return kNoMatch;
        return p + 2;
    }

    size_t nameStart(size_t p) const
    {
        if (p >= end_)
            return kNoMatch;
        unsigned char b = s_[p];
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b >= 0xA0)
            return p + 1;
        return escape(p);
    }

    size_t nameChar(size_t p) const
    {
        if (p < end_ && (isDigit(s_[p]) || s_[p] == '-'))
            return p + 1;
        return nameStart(p);
    }

    size_t nameChars(size_t p) const
    {
        for (size_t q = nameChar(p); q != kNoMatch; q = nameChar(p))
            p = q;
        return p;
    }

    size_t ident(size_t p) const
    {
        if (p < end_ && s_[p] == '-')
            ++p;
        size_t q = nameStart(p);
        return q == kNoMatch ? kNoMatch : nameChars(q);
    }

    size_t number(size_t p) const
    {
        size_t q = p;
        while (q < end_ && isDigit(s_[q]))
            ++q;
        if (q + 1 < end_ && s_[q] == '.' && isDigit(s_[q + 1])) {
            q += 2;
            while (q < end_ && isDigit(s_[q]))
                ++q;
        }
        return q == p ? kNoMatch : q;
    }

    size_t spaces(size_t p) const
    {
        while (p < end_ && isSpace(s_[p]))
            ++p;
        return p;
    }

    // A comment runs to the first "*/"; an unclosed one runs to the end of the text, so that a
    // stray "/*" costs one pass and never a rescan from every later byte.
    size_t comment(size_t p) const
    {
        if (p + 1 >= end_ || s_[p] != '/' || s_[p + 1] != '*')
            return kNoMatch;
        const void* found = nullptr;
        if (p + 2 < end_)
            found = memmem(s_ + p + 2, end_ - p - 2, "*/", 2);
        if (!found)
            return end_;
        return static_cast<size_t>(static_cast<const unsigned char*>(found) - s_) + 2;
    }

    size_t spacesAndComments(size_t p) const
    {
        for (;;) {
            size_t q = spaces(p);
            size_t c = comment(q);
            if (c == kNoMatch)
                return q;
            p = c;
        }
    }

    struct StringMatch {
        size_t end = kNoMatch;
        bool closed = false;
    };

    // A quoted string. When it is not closed (a line break or the end of the text comes first)
    // `end` is where the bad string stops.
    StringMatch string(size_t p) const
    {
        StringMatch m;
        if (p >= end_ || (s_[p] != '"' && s_[p] != '\''))
            return m;
        unsigned char quote = s_[p];
        size_t q = p + 1;
        while (q < end_) {
            unsigned char b = s_[q];
            if (b == quote) {
                m.end = q + 1;
                m.closed = true;
                return m;
            }
            if (b == '\n' || b == '\r' || b == '\f')
                break;
            if (b == '\\') {
                if (q + 1 >= end_) {
                    q = end_;
                    break;
                }
                unsigned char n = s_[q + 1];
                if (n == '\r' && q + 2 < end_ && s_[q + 2] == '\n')
                    q += 3;
                else if (n == '\n' || n == '\r' || n == '\f')
                    q += 2;
                else if (size_t e = escape(q); e != kNoMatch)
                    q = e;
                else
                    break;
                continue;
            }
            ++q;
        }
        m.end = q;
        return m;
    }

    // Longest ends of the URI and BAD_URI candidates seen so far after "url(".
    struct UrlEnds {
        size_t uri = kNoMatch;
        size_t bad = kNoMatch;
    };

    // The URL body ends at `after`: optional white space, then ")" closes a URI; without it the
    // match is a BAD_URI that keeps the white space.
    void closeUrl(size_t after, UrlEnds& ends) const
    {
        size_t q = spaces(after);
        if (ends.bad == kNoMatch || q > ends.bad)
            ends.bad = q;
        if (q < end_ && s_[q] == ')' && (ends.uri == kNoMatch || q + 1 > ends.uri))
            ends.uri = q + 1;
    }

    // URL characters, closed at every place where a reading of them ends. A backslash is a URL
    // byte of its own as well as the start of an escape, so the readings branch: an escape may take
    // a ")", a quote, white space or another backslash that the plain reading stops at or reads
    // differently ("url(a\)" is a URI). The positions still reachable are kept in a small ring,
    // since no escape is longer than nine bytes; every position is visited once.
    void urlChars(size_t p, UrlEnds& ends) const
    {
        constexpr size_t kRing = 16;
        bool reachable[kRing] = {};
        size_t pending = 1;
        reachable[p % kRing] = true;
        auto reach = [&](size_t q) {
            if (!reachable[q % kRing]) {
                reachable[q % kRing] = true;
                ++pending;
            }
        };
        for (; pending > 0; ++p) {
            if (!reachable[p % kRing])
                continue;
            reachable[p % kRing] = false;
            --pending;
            bool goesOn = false;
            if (p < end_ && isUrlByte(s_[p])) {
                reach(p + 1);
                goesOn = true;
            }
            if (size_t q = escape(p); q != kNoMatch) {
                reach(q);
                goesOn = true;
            }
            if (!goesOn)
                closeUrl(p, ends);
        }
    }

    // One letter of a unit name or at-keyword: the letter in either case, a hex escape of its
    // code with at most four leading zeros, or (for letters that are no hex digits) "\" + letter.
    size_t keywordLetter(size_t p, char letter) const
    {
        if (p >= end_)
            return kNoMatch;
        if (lower(s_[p]) == static_cast<unsigned char>(letter))
            return p + 1;
        if (s_[p] != '\\' || p + 1 >= end_)
            return kNoMatch;
        if (!isHex(static_cast<unsigned char>(letter)) &&
            lower(s_[p + 1]) == static_cast<unsigned char>(letter))
            return p + 2;
        size_t q = p + 1;
        while (q < end_ && q < p + 5 && s_[q] == '0')
            ++q;
        if (q + 1 >= end_ || !isHex(s_[q]) || !isHex(s_[q + 1]))
            return kNoMatch;
        int code = hexDigitValue(s_[q]) * 16 + hexDigitValue(s_[q + 1]);
        if (lower(static_cast<unsigned char>(code)) != static_cast<unsigned char>(letter) || code > 0x7F)
            return kNoMatch;
        return optionalEscapeSpace(q + 2);
    }

    size_t keyword(size_t p, const char* word) const
    {
        for (; *word != '\0' && p != kNoMatch; ++word)
            p = keywordLetter(p, *word);
        return p;
    }

    bool startsWith(size_t p, const char* literal, bool anyCase) const
    {
        for (; *literal != '\0'; ++literal, ++p) {
            if (p >= end_)
                return false;
            unsigned char b = anyCase ? lower(s_[p]) : s_[p];
            if (b != static_cast<unsigned char>(*literal))
                return false;
        }
        return true;
    }

private:
    // After hex digits of an escape: CR LF or one white-space byte belong to the escape.
    size_t optionalEscapeSpace(size_t q) const
    {
        if (q + 1 < end_ && s_[q] == '\r' && s_[q + 1] == '\n')
            return q + 2;
        if (q < end_ && isSpace(s_[q]))
            return q + 1;
        return q;
    }

    const unsigned char* s_;
    size_t end_;
};

struct Match {
    int32_t kind = 0;
    size_t end = 0;

    // Longest match wins; on equal length the earlier candidate stays.
    void offer(int32_t candidate, size_t candidateEnd)
    {
        if (candidateEnd != kNoMatch && (kind == 0 || candidateEnd > end)) {
            kind = candidate;
            end = candidateEnd;
        }
    }
};

struct Unit {
    const char* name;
    int32_t kind;
};

// In token-table order, so that a tie keeps the earlier kind.
const Unit kUnits[] = {
    {"em", CSS::EMS},     {"ex", CSS::EXS},    {"px", CSS::LENGTH}, {"cm", CSS::LENGTH}, {"mm", CSS::LENGTH},
    {"in", CSS::LENGTH},  {"pt", CSS::LENGTH}, {"pc", CSS::LENGTH}, {"deg", CSS::ANGLE}, {"rad", CSS::ANGLE},
    {"grad", CSS::ANGLE}, {"ms", CSS::TIME},   {"s", CSS::TIME},    {"hz", CSS::FREQ},   {"khz", CSS::FREQ},
};

void scanNumeric(const Matcher& m, size_t p, Match& best)
{
    size_t n = m.number(p);
    if (n == kNoMatch)
        return;
    for (const Unit& unit : kUnits)
        best.offer(unit.kind, m.keyword(n, unit.name));
    if (m.startsWith(n, "%", false))
        best.offer(CSS::PERCENTAGE, n + 1);
    best.offer(CSS::NUMBER, n);
}

void scanIdentLike(const Matcher& m, size_t p, Match& best)
{
    size_t id = m.ident(p);
    if (id == kNoMatch)
        return;
    best.offer(CSS::IDENT, id);
    if (m.startsWith(p, "url(", true)) {
        size_t inner = m.spaces(p + 4);
        Matcher::UrlEnds ends;
        Matcher::StringMatch quoted = m.string(inner);
        if (quoted.closed)
            m.closeUrl(quoted.end, ends);
        m.urlChars(inner, ends);
        // URI before BAD_URI, so that a tie keeps the URI
        best.offer(CSS::URI, ends.uri);
        best.offer(CSS::BAD_URI, ends.bad);
    }
    if (m.startsWith(id, "(", false))
        best.offer(CSS::FUNCTION, id + 1);
}

// Longest token at p (p < end, the byte there is not NUL).
Match scanToken(const Matcher& m, size_t p)
{
    Match best;
    unsigned char b = m.at(p);
    if (isSpace(b) || m.comment(p) != kNoMatch)
        best.offer(CSS::S, m.spacesAndComments(p));
    if (m.startsWith(p, "<!--", false))
        best.offer(CSS::CDO, p + 4);
    if (m.startsWith(p, "-->", false))
        best.offer(CSS::CDC, p + 3);
    if (m.startsWith(p, "~=", false))
        best.offer(CSS::INCLUDES, p + 2);
    if (m.startsWith(p, "|=", false))
        best.offer(CSS::DASHMATCH, p + 2);
    if (b == '"' || b == '\'') {
        Matcher::StringMatch s = m.string(p);
        best.offer(s.closed ? CSS::STRING : CSS::BAD_STRING, s.end);
    }
    scanIdentLike(m, p, best);
    if (b == '#') {
        size_t n = m.nameChars(p + 1);
        if (n > p + 1)
            best.offer(CSS::HASH, n);
    }
    if (b == '@') {
        best.offer(CSS::IMPORT_SYM, m.keyword(p + 1, "import"));
        best.offer(CSS::PAGE_SYM, m.keyword(p + 1, "page"));
        best.offer(CSS::MEDIA_SYM, m.keyword(p + 1, "media"));
        if (m.startsWith(p, "@charset ", false))
            best.offer(CSS::CHARSET_SYM, p + 9);
    }
    if (b == '!')
        best.offer(CSS::IMPORTANT_SYM, m.keyword(m.spacesAndComments(p + 1), "important"));
    scanNumeric(m, p, best);
    best.offer(b, p + 1);
    return best;
}

} // namespace

CSS::Scanner::Scanner(const std::string& text) : text_(text) {}

const CSS::Token* CSS::Scanner::next(uint32_t& position)
{
    if (remembered_start_ >= 0 && position == static_cast<uint32_t>(remembered_start_)) {
        position = remembered_end_;
        return remembered_.kind == 0 ? nullptr : &remembered_;
    }
    size_t end = text_.size() < kMaxScanned ? text_.size() : kMaxScanned;
    if (position >= end)
        return nullptr;
    Matcher m(text_, end);
    size_t start = position;
    Match found;
    if (m.at(start) == 0) {
        found.end = start + 1; // a NUL byte ends the token stream like the end of the text
    } else {
        found = scanToken(m, start);
    }
    remembered_.kind = found.kind;
    const char* first = text_.data() + start;
    size_t length = found.end - start;
    if (found.kind != 0 && memchr(first, '\\', length) != nullptr)
        remembered_.text = unescape(std::string(first, length));
    else
        remembered_.text.assign(first, found.kind != 0 ? length : 0);
    remembered_start_ = static_cast<int32_t>(start);
    remembered_end_ = static_cast<uint32_t>(found.end);
    position = remembered_end_;
    return found.kind == 0 ? nullptr : &remembered_;
}

std::string CSS::unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t slash = text.find('\\', i);
        if (slash == std::string::npos || slash + 1 >= n) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, slash - i);
        unsigned char b = static_cast<unsigned char>(text[slash + 1]);
        if (isHex(b)) {
            uint32_t value = 0;
            size_t q = slash + 1;
            while (q < n && q < slash + 7 && isHex(static_cast<unsigned char>(text[q])))
                value = value * 16 + static_cast<uint32_t>(hexDigitValue(text[q++]));
            if (q + 1 < n && text[q] == '\r' && text[q + 1] == '\n')
                q += 2;
            else if (q < n && isCSpace(text[q]))
                ++q;
            out += encode_utf8(value);
            i = q;
        } else if (b == 'r' || b == 'n' || b == 't') {
            out += b == 'r' ? '\r' : (b == 'n' ? '\n' : '\t');
            i = slash + 2;
        } else {
            out += static_cast<char>(b);
            i = slash + 2;
        }
    }
    return out;
}

std::string CSS::encode_utf8(uint32_t v)
{
    std::string out;
    appendUtf8(out, v);
    return out;
}

} // namespace qorhtml
