#include "script/jsproc.h"

#include <cstring>

namespace js {

namespace {

constexpr char kQuestionEntity[] = "&#63;";
constexpr char kEscapedOpener[] = "&lt;";

bool isSpace(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isLetter(unsigned char c, char lower)
{
    return c == static_cast<unsigned char>(lower) || c == static_cast<unsigned char>(lower - 'a' + 'A');
}

// "<?js" at pos, in any case.
bool isScriptOpener(const std::string& s, size_t pos)
{
    return pos + 4 <= s.size() && s[pos] == '<' && s[pos + 1] == '?' && isLetter(s[pos + 2], 'j') &&
           isLetter(s[pos + 3], 's');
}

// Replaces every byte `c` of the text that `accept` takes (given its position) by `entity`, in one
// pass; `accept` reads the text as it was.
template <typename Accept> void replaceBytes(std::string& text, char c, const char* entity, Accept accept)
{
    std::string result;
    size_t copied = 0;
    for (size_t pos = text.find(c); pos != std::string::npos; pos = text.find(c, pos + 1)) {
        if (!accept(pos))
            continue;
        result.append(text, copied, pos - copied);
        result += entity;
        copied = pos + 1;
    }
    if (copied == 0)
        return;
    result.append(text, copied, std::string::npos);
    text.swap(result);
}

// Every literal "<?js" (any case) becomes "&lt;?js": it can no longer open a script instruction.
void escapeScriptOpeners(std::string& text)
{
    replaceBytes(text, '<', kEscapedOpener, [&text](size_t pos) { return isScriptOpener(text, pos); });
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

// How what stands before a "?" at pos may become "<" in a later pass.
enum class Before {
    kNever,  // an ordinary byte
    kJoined, // white space that an argument's start trims, or the start of the text, which joins
             // the template's text before it
    kOpener, // an opener ("<", or "(" that a fragment escape converts), a byte that keywords cut
             // away (the "|" between the parts of a repetition, a placeholder's "]"), or the end
             // of an instruction ("?>", "?)") whose output may end in "<"
};

Before whatComesBefore(const std::string& s, size_t pos)
{
    size_t p = previousByte(s, pos);
    if (p == std::string::npos)
        return Before::kJoined;
    unsigned char c = s[p];
    if (c == '<' || c == '(' || c == '|' || c == ']')
        return Before::kOpener;
    if (isSpace(c))
        return Before::kJoined;
    if (c == '>' || c == ')') {
        size_t q = previousByte(s, p);
        return q != std::string::npos && s[q] == '?' ? Before::kOpener : Before::kNever;
    }
    return Before::kNever;
}

// The bytes after a "?" at pos make the name "js" (any case; backslashes, which fragment escapes
// drop, are skipped) there, or begin it ("", "j") and stop where a keyword cuts the text so that
// the rest can join from the same output: a "|", a "?" (the end of the instruction they stand in),
// an instruction or a fragment opener ("<", "("), a placeholder "[", or white space that an
// argument's end trims; or they reach the end of the text right after an opener, where the
// template's next bytes complete the name. A "?" followed by white space that stays or by any other
// text, or that ends an output after an ordinary byte or a blank (an ordinary question mark), is
// left as it is.
bool nameMayBecomeJs(const std::string& s, size_t pos, bool afterOpener)
{
    size_t matched = 0;
    for (; pos < s.size(); ++pos) {
        unsigned char c = s[pos];
        if (c == '\\')
            continue;
        if (!isNameByte(c))
            break;
        if (matched == 2 || !isLetter(c, "js"[matched]))
            return false;
        ++matched;
    }
    if (matched == 2)
        return pos == s.size() || !isNameByte(static_cast<unsigned char>(s[pos]));
    if (pos == s.size())
        return afterOpener;
    unsigned char stop = s[pos];
    if (stop == '|' || stop == '?' || stop == '[' || stop == '<' || stop == '(')
        return true;
    if (!isSpace(stop))
        return false;
    // white space is trimmed only at the end of an argument, right before its "?>" or "?)"
    while (pos < s.size() && isSpace(static_cast<unsigned char>(s[pos])))
        ++pos;
    return pos + 1 < s.size() && s[pos] == '?' && (s[pos + 1] == '>' || s[pos + 1] == ')');
}

} // namespace

void neutralizeOutput(std::string& text)
{
    escapeScriptOpeners(text);
    replaceBytes(text, '?', kQuestionEntity, [&text](size_t pos) {
        const Before before = whatComesBefore(text, pos);
        return before != Before::kNever && nameMayBecomeJs(text, pos + 1, before == Before::kOpener);
    });
}

void neutralizeValue(std::string& value)
{
    escapeScriptOpeners(value);
}

} // namespace js
