/*
 * Rebuilds markup from a token stream, writing most tokens back as they arrive. A start tag is
 * spread over several tokens: its name goes out at once, its attributes gather in a map, and the
 * token that ends the tag lets the updater change that map before it is written. The tag name and
 * the map therefore live across turns of the loop.
 */
#include "common/html/html_rewrite.h"

#include "common/html/html_tokenizer.h"

#include <cctype>

namespace qorhtml {

namespace {

std::string lowerCopy(std::string_view text)
{
    // tolower is undefined for negative values other than EOF, so the cast matters for bytes from
    // 0x80 up where char is signed.
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A value without single quotes goes between single quotes; otherwise between double quotes,
// with its double quotes written as references.
void appendAttribute(std::string& out, const std::string& name, const std::string& value)
{
    out += ' ';
    out += name;
    out += '=';
    if (value.find('\'') == std::string::npos) {
        out += '\'';
        out += value;
        out += '\'';
        return;
    }
    // The value it's "x" comes out as "it's &quot;x&quot;". Ampersands are left alone, so
    // references already in the raw value are not encoded twice.
    out += '"';
    for (const char c : value) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    out += '"';
}

} // namespace

std::string& rewrite_html(std::string& out, const char* input, html_attribute_updater* updater)
{
    // The output is emptied before the input is read, so input must not point into out.
    out.clear();
    if (!input)
        return out;
    HtmlTokenizer tokenizer(input);
    HtmlToken token;
    std::string tag;
    std::map<std::string, std::string> attributes;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlToken::kText:
            out.append(token.start, token.end);
            break;
        case HtmlToken::kStartTag:
            out += '<';
            out.append(token.start, token.end);
            tag = lowerCopy(token.text());
            attributes.clear();
            break;
        case HtmlToken::kAttribute:
            // A repeated name overwrites the earlier value, so the last one counts. A name without
            // a value is stored as empty and is written as name=''.
            attributes[lowerCopy(token.text())] =
                token.valueStart ? std::string(token.valueStart, token.valueEnd) : std::string();
            break;
        case HtmlToken::kTagEnd:
        case HtmlToken::kSelfClose:
            if (updater)
                updater->update(tag, attributes);
            for (const auto& [name, value] : attributes)
                appendAttribute(out, name, value);
            if (token.kind == HtmlToken::kSelfClose)
                out += '/';
            out += '>';
            break;
        case HtmlToken::kEndTag:
            out += "</";
            out.append(token.start, token.end);
            out += '>';
            break;
        case HtmlToken::kDoctype:
            out += "<!DOCTYPE";
            out.append(token.start, token.end);
            out += '>';
            break;
        case HtmlToken::kProcessing:
            // The token's range excludes its delimiters; two bytes more on either side bring back
            // "<?" and "?>".
            out.append(token.start - 2, token.end + 2);
            break;
        default: // comments and error tokens are left out
            break;
        }
    }
    return out;
}

} // namespace qorhtml
