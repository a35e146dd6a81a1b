#include "common/html/html_split.h"

#include "common/base/string_helpers.h"
#include "common/html/html_tokenizer.h"

#include <cctype>
#include <cstdint>

namespace qorhtml {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first "<" followed by a letter must open the html element.
bool startsWithHtmlTag(const std::string& document)
{
    const size_t n = document.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (document[i] != '<')
            continue;
        if (!isLetter(document[i + 1])) {
            ++i; // the byte after a "<" is skipped with it
            continue;
        }
        return equalsNoCase(std::string_view(document).substr(i, 5), "<html");
    }
    return false;
}

// Appends from..to when the range was ever opened; a missing start gives nothing.
void appendRange(std::string& out, const char* from, const char* to)
{
    if (from && from <= to)
        out.append(from, to);
}

// Tracks one element through the tokens: depth 1 inside its start tag, 2 and more inside its
// content, odd again inside nested start tags of the same name.
struct ElementWalk {
    int64_t depth = 0;
    const char* contentStart = nullptr;

    void openTag()
    {
        if (++depth == 1)
            contentStart = nullptr;
    }
    void attribute(const HtmlToken& token)
    {
        if (depth == 1 && !contentStart)
            contentStart = token.start;
    }
    // ">": at depth 1 hands the attribute text out and starts the content.
    void tagEnd(const HtmlToken& token, std::string* attributes)
    {
        if (depth == 1) {
            if (attributes)
                appendRange(*attributes, contentStart, token.start);
            contentStart = token.end;
            depth = 2;
        } else if (depth % 2 != 0) {
            ++depth;
        }
    }
    // "/>": closes the start tag without content.
    void selfClose(const HtmlToken& token, std::string* attributes)
    {
        if (depth == 1 && attributes)
            appendRange(*attributes, contentStart, token.start);
        if (depth % 2 != 0)
            --depth;
    }
    // End tag: true when it closes the outermost element, whose content then goes to `content`.
    bool endTag(const HtmlToken& token, std::string& content)
    {
        depth -= 2;
        if (depth != 0)
            return false;
        appendRange(content, contentStart, token.start - 2);
        return true;
    }
};

} // namespace

int split_html(const std::string& document, std::string& head, std::string& body, std::string& bodyAttributes)
{
    head.clear();
    body.clear();
    bodyAttributes.clear();
    if (!startsWithHtmlTag(document))
        return 0;

    enum class Section { None, Head, Body };
    Section section = Section::None;
    ElementWalk walk;
    int flags = 0;
    HtmlTokenizer tokenizer(document.data(), document.data() + document.size());
    HtmlToken token;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlToken::kStartTag:
            if (section != Section::Body && equalsNoCase(token.text(), "head")) {
                walk.openTag();
                section = Section::Head;
                flags |= kSplitHead;
            } else if (section != Section::Head && equalsNoCase(token.text(), "body")) {
                walk.openTag();
                section = Section::Body;
                flags |= kSplitBody;
            }
            break;
        case HtmlToken::kAttribute:
            walk.attribute(token);
            break;
        case HtmlToken::kTagEnd:
            walk.tagEnd(token, section == Section::Body ? &bodyAttributes : nullptr);
            break;
        case HtmlToken::kSelfClose:
            walk.selfClose(token, section == Section::Body ? &bodyAttributes : nullptr);
            break;
        case HtmlToken::kEndTag:
            if (section == Section::Head && equalsNoCase(token.text(), "head")) {
                if (walk.endTag(token, head))
                    section = Section::None;
            } else if (section == Section::Body && equalsNoCase(token.text(), "body")) {
                if (walk.endTag(token, body))
                    section = Section::None;
            }
            break;
        default:
            break;
        }
    }
    return flags;
}

bool extract_element(const std::string& document, const std::string& tag, std::string& content,
                     std::string& attributes)
{
    content.clear();
    attributes.clear();
    ElementWalk walk;
    HtmlTokenizer tokenizer(document.data(), document.data() + document.size());
    HtmlToken token;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlToken::kStartTag:
            if (equalsNoCase(token.text(), tag))
                walk.openTag();
            break;
        case HtmlToken::kAttribute:
            walk.attribute(token);
            break;
        case HtmlToken::kTagEnd:
            walk.tagEnd(token, &attributes);
            break;
        case HtmlToken::kSelfClose:
            walk.selfClose(token, &attributes);
            break;
        case HtmlToken::kEndTag:
            if (equalsNoCase(token.text(), tag) && walk.endTag(token, content))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool has_html_extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "html") == 0;
}

bool is_whole_document(const std::string& path, const std::string& text)
{
    if (!has_html_extension(path))
        return false;
    // the tag as the engine's document build meets it: a start tag named body in any case
    HtmlTokenizer tokenizer(text.data(), text.data() + text.size());
    HtmlToken token;
    while (tokenizer.next(token)) {
        if (token.kind == HtmlToken::kStartTag && equalsNoCase(token.text(), "body"))
            return true;
    }
    return false;
}

} // namespace qorhtml
