/*
 * Cuts HTML text into tokens with a small state machine that keeps just a position and a state
 * between calls. next() clears the token, notes the current state in it and runs scan(), which
 * recognises an opener between tags and goes on to read that markup in the same call. A start tag
 * comes out in pieces, its name, then its attributes, then its end, and the state stays inside the
 * tag until that end is read. Other markup is a single token and returns to the state between
 * tags. unget() rewinds using the range and the state held in the token.
 */
#include "common/html/html_tokenizer.h"

#include <cstring>

namespace qorhtml {

namespace {

// Tag names end at the first byte outside this set: "<my-tag>" gives the start tag "my" and then
// an attribute named "-tag".
bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Form feed is deliberately not a blank in this dialect.
bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Bounds attribute names and, with two more stop bytes, unquoted values. "<" is allowed in a name,
// so "<a <b>" has an attribute named "<b".
bool isNameByte(char c)
{
    return c != 0 && !isBlank(c) && c != '=' && c != '"' && c != '\'' && c != '/' && c != '>';
}

// May return end, so callers compare against it before reading the byte.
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
    // Starting past the marker's length keeps the comparison from reaching back into the opener:
    // "<!-->" is not closed by its own dashes, while "<!---->" is an empty comment.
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

// The word must be given in upper case, since only the text's bytes are folded.
bool startsWithNoCase(const char* p, const char* end, const char* word)
{
    size_t n = std::strlen(word);
    // The range need not end in a zero byte, so its length is checked before the bytes are read.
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

// Leaves the value range, the quote and the saved state as they were; next() has cleared or set
// them beforehand.
void setRange(HtmlToken& token, int32_t kind, const char* start, const char* end)
{
    token.kind = kind;
    token.start = start;
    token.end = end;
}

} // namespace

HtmlTokenizer::HtmlTokenizer(const char* begin, const char* end) : position_(begin), end_(end)
{
    // With both pointers null, next() sees an exhausted input at once. Text that contains zero
    // bytes needs an explicit end, because strlen stops at the first one.
    if (!begin)
        end_ = nullptr;
    else if (!end)
        end_ = begin + std::strlen(begin);
}

bool HtmlTokenizer::next(HtmlToken& token)
{
    token = HtmlToken();
    // Must be noted before scan() changes the state, as unget() restores it from here. scan()
    // called directly neither clears the token nor records this.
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
    // The saved state is the one before the "<", so the position has to go back there too;
    // otherwise the name would be read again as text.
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
    // Text, attributes, tag ends and error tokens begin at their own first byte, so there is no
    // opener to step over.
    default:
        position_ = token.start;
        break;
    }
    state_ = token.savedState;
}

bool HtmlTokenizer::scan(HtmlToken& token)
{
    const char* p = position_;
    // An opener changes state_ and moves p but leaves position_ alone; the switch below completes
    // the token from p and then stores the new position.
    if (state_ == kBetweenTags) {
        const Opened opened = scan_between_tags(token, p);
        if (opened != Opened::kMarkup)
            return opened == Opened::kToken;
    }
    switch (state_) {
    case kStartTagName: {
        const char* nameEnd = skipLettersAndDigits(p, end_);
        setRange(token, HtmlToken::kStartTag, p, nameEnd);
        position_ = nameEnd;
        state_ = kInStartTag;
        return true;
    }
    case kEndTagName:
        return scan_end_tag_name(token, p);
    case kInStartTag:
        return scan_in_start_tag(token, p);
    case kInComment:
        return scan_to_closer(token, p, HtmlToken::kComment, 4, "--", 2);
    case kInProcessing:
        return scan_to_closer(token, p, HtmlToken::kProcessing, 2, "?", 1);
    case kInDoctype:
        return scan_to_closer(token, p, HtmlToken::kDoctype, 9, nullptr, 0);
    default:
        return false;
    }
}

bool HtmlTokenizer::fail_to_end(HtmlToken& token, const char* opener)
{
    // "<!-- b" without a closer becomes one error token from the "<" on. Position and state are
    // both settled here, so the following next() returns false.
    setRange(token, HtmlToken::kError, opener, end_);
    position_ = end_;
    state_ = kBetweenTags;
    return true;
}

HtmlTokenizer::Opened HtmlTokenizer::scan_between_tags(HtmlToken& token, const char*& p)
{
    const char* const end = end_;
    if (p >= end)
        return Opened::kNothingLeft;
    if (*p != '<') {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        const char* stop = lt ? lt : end;
        setRange(token, HtmlToken::kText, p, stop);
        position_ = stop;
        return Opened::kToken;
    }
    // Each test checks the bytes left before looking ahead. An opener that fits no form gives up
    // just its "<": "</ >" yields an error token "<" and then the text "/ >".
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
        return Opened::kToken;
    }
    return Opened::kMarkup;
}

bool HtmlTokenizer::scan_end_tag_name(HtmlToken& token, const char* p)
{
    // the "</" that opened it; error tokens run from there
    const char* opener = p - 2;
    // Blanks may stand between the name and ">", as in "</b >", and are not part of the token.
    const char* nameEnd = skipLettersAndDigits(p, end_);
    const char* q = skipBlanks(nameEnd, end_);
    if (q >= end_)
        return fail_to_end(token, opener);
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

bool HtmlTokenizer::scan_in_start_tag(HtmlToken& token, const char* p)
{
    const char* const end = end_;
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
    // When the name is empty, p still stands on the non-blank byte found above, so the code after
    // this block can read *p without another check against end.
    if (nameEnd > nameStart) {
        setRange(token, HtmlToken::kAttribute, nameStart, nameEnd);
        if (p < end && *p == '=') {
            p = skipBlanks(p + 1, end);
            if (p >= end) {
                // "a=" at the end of the input has an empty value, not a missing one: valueStart
                // is set, whereas a bare name leaves it null.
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
                // Without a closing quote the value takes the rest of the input, including any ">"
                // in it.
                token.valueEnd = close ? close : end;
                position_ = close ? close + 1 : end;
                return true;
            }
            const char* valueStart = p;
            // "/" also ends an unquoted value: href=a/b gives the value "a", an error token for
            // "/" and then an attribute "b". In "a=>" the value is empty and the ">" is left to
            // close the tag.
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
        // Moving on by one byte guarantees progress; the state stays inside the tag, so later
        // attributes are still found.
        setRange(token, HtmlToken::kError, p, p + 1);
        position_ = p + 1;
    }
    return true;
}

bool HtmlTokenizer::scan_to_closer(HtmlToken& token, const char* p, int32_t kind, size_t opener_length,
                                   const char* closer, size_t closer_length)
{
    const char* opener = p - opener_length;
    // a doctype ends at the first ">", the others at their closer followed by ">"
    const char* close = closer ? findCloser(p, end_, closer, closer_length)
                               : static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end_ - p)));
    if (!close)
        return fail_to_end(token, opener);
    setRange(token, kind, p, close);
    // The extra 1 is the ">". For "<!--a-->" p is at 4 and close at 5, so reading resumes at 5 + 2
    // + 1 = 8; a doctype has a closer length of 0 and skips the ">" alone.
    position_ = close + closer_length + 1;
    state_ = kBetweenTags;
    return true;
}

} // namespace qorhtml
