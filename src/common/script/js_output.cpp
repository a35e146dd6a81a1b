#include "common/script/jsproc.h"

#include <cstring>

namespace js {

namespace {

constexpr char kQuestionEntity[] = "&#63;";

bool isSpace(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Index of the last byte before pos that is not a backslash (fragment escapes drop backslashes);
// npos at the start of the text.
size_t previousByte(const std::string& s, size_t pos)
{
    while (pos > 0) {
        --pos;
        if (s[pos] != '\\')
            return pos;
    }
    return std::string::npos;
}

// Whatever stands before a "?" at pos may still turn into "<": an opener ("<", or "(" that a
// fragment escape converts), a byte that keywords cut away (white space trimmed from an argument,
// the "|" between the parts of a repetition), the end of an instruction or placeholder whose output
// ends there, or the start of the text, which joins the text before it.
bool mayFollowOpener(const std::string& s, size_t pos)
{
    size_t p = previousByte(s, pos);
    if (p == std::string::npos)
        return true;
    unsigned char c = s[p];
    if (c == '<' || c == '(' || c == '|' || c == ']' || isSpace(c))
        return true;
    if (c == '>' || c == ')') {
        size_t q = previousByte(s, p);
        return q != std::string::npos && s[q] == '?';
    }
    return false;
}

// The name after a "?" at pos may still become "js": its run of name bytes (backslashes dropped)
// is "", "j" or "js", and the run ends where the text may be cut or replaced (white space, "|",
// "?", a placeholder "[", an instruction opener, the end). In values any other byte may end a
// JSON string or start an escape, so there only a run that already differs from "js" is safe.
bool nameMayBecomeJs(const std::string& s, size_t pos, bool strict)
{
    static const char kJs[] = "js";
    size_t matched = 0;
    for (; pos < s.size(); ++pos) {
        unsigned char c = s[pos];
        if (c == '\\') {
            if (strict)
                return true;
            continue;
        }
        if (!isNameByte(c))
            break;
        if (matched == 2 || c != static_cast<unsigned char>(kJs[matched]))
            return false;
        ++matched;
    }
    if (pos == s.size() || strict)
        return true;
    unsigned char stop = s[pos];
    return isSpace(stop) || stop == '|' || stop == '?' || stop == '[' || stop == '<' || stop == '(';
}

// In a value, a JSON string may also start right before the "?": "foreach" then places its text
// after whatever its item part holds.
bool mayFollowOpenerInValue(const std::string& s, size_t pos)
{
    if (mayFollowOpener(s, pos))
        return true;
    size_t p = previousByte(s, pos);
    return s[p] == '"';
}

} // namespace

void neutralizeOutput(std::string& text)
{
    // The literal form first, as "&lt;?js" (one copy, however many there are).
    size_t literal = text.find("<?js");
    if (literal != std::string::npos) {
        std::string escaped;
        escaped.reserve(text.size() + 16);
        size_t from = 0;
        for (; literal != std::string::npos; literal = text.find("<?js", literal + 1)) {
            escaped.append(text, from, literal - from);
            escaped += "&lt;";
            from = literal + 1;
        }
        escaped.append(text, from, std::string::npos);
        text.swap(escaped);
    }
    std::string result;
    size_t copied = 0;
    for (size_t pos = text.find('?'); pos != std::string::npos; pos = text.find('?', pos + 1)) {
        if (!mayFollowOpener(text, pos) || !nameMayBecomeJs(text, pos + 1, false))
            continue;
        result.append(text, copied, pos - copied);
        result += kQuestionEntity;
        copied = pos + 1;
    }
    if (copied == 0)
        return;
    result.append(text, copied, std::string::npos);
    text.swap(result);
}

void neutralizeValue(std::string& value)
{
    // A "?" written directly or as the JSON escape \u003f (which "foreach" decodes).
    std::string result;
    size_t copied = 0;
    for (size_t pos = 0; pos < value.size(); ++pos) {
        size_t length = 0;
        if (value[pos] == '?')
            length = 1;
        else if (value.compare(pos, 5, "\\u003") == 0 && pos + 5 < value.size() &&
                 (value[pos + 5] == 'f' || value[pos + 5] == 'F'))
            length = 6;
        if (length == 0 || !mayFollowOpenerInValue(value, pos) || !nameMayBecomeJs(value, pos + length, true))
            continue;
        result.append(value, copied, pos - copied);
        result += kQuestionEntity;
        copied = pos + length;
        pos += length - 1;
    }
    if (copied == 0)
        return;
    result.append(value, copied, std::string::npos);
    value.swap(result);
}

} // namespace js
