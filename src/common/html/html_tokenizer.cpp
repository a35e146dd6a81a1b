#include "common/html/html_tokenizer.h"

#include <cstring>

namespace qorhtml {

namespace {

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Form feed is deliberately not a blank in this dialect.
bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

bool isNameByte(char c)
{
    return c != 0 && !isBlank(c) && c != '=' && c != '"' && c != '\'' && c != '/' && c != '>';
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

const char* skipLettersAndDigits(const char* p, const char* end)
{
    while (p < end && isLetterOrDigit(*p))
        ++p;
    return p;
}

// First ">" at or after `from` whose `marker` bytes stand right before it, all at or after `from`;
// null when there is none. One memchr pass, so closing a long comment stays linear.
const char* findCloser(const char* from, const char* end, const char* marker, size_t markerLength)
{
    const char* p = from + markerLength;
    while (p < end) {
        const char* gt = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
        if (!gt)
            return nullptr;
        if (std::memcmp(gt - markerLength, marker, markerLength) == 0)
            return gt - markerLength;
        p = gt + 1;
    }
    return nullptr;
}

bool startsWithNoCase(const char* p, const char* end, const char* word)
{
    size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = p[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (a != word[i])
            return false;
    }
    return true;
}

void setRange(HtmlToken& token, int32_t kind, const char* start, const char* end)
{
    token.kind = kind;
    token.start = start;
    token.end = end;
}

} // namespace

HtmlTokenizer::HtmlTokenizer(const char* begin, const char* end) : position_(begin), end_(end)
{
    if (!begin)
        end_ = nullptr;
    else if (!end)
        end_ = begin + std::strlen(begin);
}

bool HtmlTokenizer::next(HtmlToken& token)
{
    token = HtmlToken();
    token.savedState = state_;
    if (position_ >= end_)
        return false;
    return scan(token);
}

void HtmlTokenizer::unget(const HtmlToken& token)
{
    // A cleared token points nowhere; putting it back would leave the tokenizer without input.
    if (token.kind == 0 || !token.start)
        return;
    // The openers "<", "</", "<!--", "<?" and "<!DOCTYPE" stand before the token's own range;
    // stepping back over all of them lets next() read every kind again.
    switch (token.kind) {
    case HtmlToken::kStartTag:
        position_ = token.start - 1;
        break;
    case HtmlToken::kEndTag:
        position_ = token.start - 2;
        break;
    case HtmlToken::kComment:
        position_ = token.start - 4;
        break;
    case HtmlToken::kProcessing:
        position_ = token.start - 2;
        break;
    case HtmlToken::kDoctype:
        position_ = token.start - 9;
        break;
    default:
        position_ = token.start;
        break;
    }
    state_ = token.savedState;
}

bool HtmlTokenizer::scan(HtmlToken& token)
{
    const char* p = position_;
    const char* const end = end_;
    // The "<" that opened the markup read in this step; error tokens run from it.
    const char* opener = p;

    // Gives up everything from the opener to the end of the input.
    auto failToEnd = [&]() {
        setRange(token, HtmlToken::kError, opener, end);
        position_ = end;
        state_ = kBetweenTags;
        return true;
    };

    if (state_ == kBetweenTags) {
        if (p >= end)
            return false;
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            const char* stop = lt ? lt : end;
            setRange(token, HtmlToken::kText, p, stop);
            position_ = stop;
            return true;
        }
        const size_t left = static_cast<size_t>(end - p);
        if (left >= 3 && p[1] == '/' && isLetterOrDigit(p[2])) {
            state_ = kEndTagName;
            p += 2;
        } else if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            state_ = kInComment;
            p += 4;
        } else if (left >= 2 && p[1] == '?') {
            state_ = kInProcessing;
            p += 2;
        } else if (left >= 9 && p[1] == '!' && startsWithNoCase(p + 2, end, "DOCTYPE")) {
            state_ = kInDoctype;
            p += 9;
        } else if (left >= 2 && isLetterOrDigit(p[1])) {
            state_ = kStartTagName;
            p += 1;
        } else {
            setRange(token, HtmlToken::kError, p, p + 1);
            position_ = p + 1;
            return true;
        }
    }

    switch (state_) {
    case kStartTagName: {
        const char* nameEnd = skipLettersAndDigits(p, end);
        setRange(token, HtmlToken::kStartTag, p, nameEnd);
        position_ = nameEnd;
        state_ = kInStartTag;
        return true;
    }
    case kEndTagName: {
        const char* nameEnd = skipLettersAndDigits(p, end);
        const char* q = skipBlanks(nameEnd, end);
        if (q >= end)
            return failToEnd();
        state_ = kBetweenTags;
        if (*q == '>') {
            setRange(token, HtmlToken::kEndTag, p, nameEnd);
        } else {
            // "</b x" is given up through the offending byte.
            setRange(token, HtmlToken::kError, opener, q + 1);
        }
        position_ = q + 1;
        return true;
    }
    case kInStartTag: {
        p = skipBlanks(p, end);
        if (p >= end) {
            // Blanks that run to the end: an empty error token, and nothing follows.
            setRange(token, HtmlToken::kError, end, end);
            position_ = end;
            return true;
        }
        const char* nameStart = p;
        while (p < end && isNameByte(*p))
            ++p;
        const char* nameEnd = p;
        p = skipBlanks(p, end);
        if (nameEnd > nameStart) {
            setRange(token, HtmlToken::kAttribute, nameStart, nameEnd);
            if (p < end && *p == '=') {
                p = skipBlanks(p + 1, end);
                if (p >= end) {
                    token.valueStart = token.valueEnd = end;
                    position_ = end;
                    return true;
                }
                if (*p == '"' || *p == '\'') {
                    const char quote = *p++;
                    const char* close =
                        static_cast<const char*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
                    token.quote = quote;
                    token.valueStart = p;
                    token.valueEnd = close ? close : end;
                    position_ = close ? close + 1 : end;
                    return true;
                }
                const char* valueStart = p;
                while (p < end && isNameByte(*p) && *p != '`' && *p != '<')
                    ++p;
                token.valueStart = valueStart;
                token.valueEnd = p;
                position_ = p;
                return true;
            }
            position_ = p;
            return true;
        }
        // No name: the tag ends here, or one byte ("/", "=", a quote, a zero byte) is given up
        // and the tag goes on.
        if (*p == '/' && p + 1 < end && p[1] == '>') {
            setRange(token, HtmlToken::kSelfClose, p, p + 2);
            position_ = p + 2;
            state_ = kBetweenTags;
        } else if (*p == '>') {
            setRange(token, HtmlToken::kTagEnd, p, p + 1);
            position_ = p + 1;
            state_ = kBetweenTags;
        } else {
            setRange(token, HtmlToken::kError, p, p + 1);
            position_ = p + 1;
        }
        return true;
    }
    case kInComment: {
        opener = p - 4;
        const char* close = findCloser(p, end, "--", 2);
        if (!close)
            return failToEnd();
        setRange(token, HtmlToken::kComment, p, close);
        position_ = close + 3;
        state_ = kBetweenTags;
        return true;
    }
    case kInProcessing: {
        opener = p - 2;
        const char* close = findCloser(p, end, "?", 1);
        if (!close)
            return failToEnd();
        setRange(token, HtmlToken::kProcessing, p, close);
        position_ = close + 2;
        state_ = kBetweenTags;
        return true;
    }
    case kInDoctype: {
        opener = p - 9;
        const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
        if (!close)
            return failToEnd();
        setRange(token, HtmlToken::kDoctype, p, close);
        position_ = close + 1;
        state_ = kBetweenTags;
        return true;
    }
    default:
        return false;
    }
}

} // namespace qorhtml
