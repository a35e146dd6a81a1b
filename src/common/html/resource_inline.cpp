#include "common/html/resource_inline.h"

#include "common/base/base64.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/html/html_tokenizer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qorhtml {

namespace {

bool startsWith(const std::string& s, const char* prefix, size_t length)
{
    return s.size() >= length && std::memcmp(s.data(), prefix, length) == 0;
}

std::string sniffMediaType(const std::string& s)
{
    if (startsWith(s, "GIF87a", 6) || startsWith(s, "GIF89a", 6))
        return "image/gif";
    if (startsWith(s, "BM", 2))
        return "image/bmp";
    if (startsWith(s, "P1", 2) || startsWith(s, "P4", 2))
        return "image/x-portable-bitmap";
    if (startsWith(s, "P2", 2) || startsWith(s, "P5", 2))
        return "image/x-portable-graymap";
    if (startsWith(s, "P3", 2) || startsWith(s, "P6", 2))
        return "image/x-portable-pixmap";
    if (startsWith(s, "P7", 2))
        return "image/x-portable-arbitrarymap";
    if (startsWith(s, "\x89PNG", 4))
        return "image/png";
    if (startsWith(s, "\xFF\xD8\xFF", 3))
        return "image/jpeg";
    return std::string();
}

// The largest file whose base64 text (and its NUL) still fits the encoder's int sizes.
constexpr size_t kMaxEncodable = size_t(INT_MAX - 4) / 4 * 3;

// Reads a whole file in 4096-byte blocks; false when it cannot be opened or read.
bool readWholeFile(std::string& out, const std::string& path, size_t limit)
{
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char block[4096];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (out.size() + n > limit) {
            ok = false;
            break;
        }
        out.append(block, n);
        if (n < sizeof block) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok)
        out.clear();
    return ok;
}

bool isWhite(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// No file name that can be opened is longer; a longer reference is left as it is
// without building a path from it.
constexpr size_t kMaxReference = 4096;

// The next position at or after a point of a byte that `match` accepts, for
// points that only move forward: each byte of the text is examined once in all,
// so references that run far ahead (an unterminated quote repeated many times)
// cost no more than one pass.
template <typename Match> class NextOf {
public:
    explicit NextOf(Match match) : match_(match) {}
    size_t find(const std::string& text, size_t from)
    {
        if (!known_ || (found_ != std::string::npos && found_ < from)) {
            found_ = from;
            while (found_ < text.size() && !match_(text[found_]))
                ++found_;
            if (found_ >= text.size())
                found_ = std::string::npos;
            known_ = true;
        }
        return found_;
    }

private:
    Match match_;
    size_t found_ = 0;
    bool known_ = false;
};

// The data URL of a file, or "" when it has no type or cannot be read.
std::string dataURL(const std::string& path)
{
    std::string content;
    const std::string type = fileToDataURL(content, path);
    if (type.empty())
        return std::string();
    return "data:" + type + ";base64," + content;
}

// An attribute value that was rewritten goes out quoted, so that the tokenizer
// reads it back whole: in its own quote when that still fits, else in the other.
void appendQuoted(std::string& out, const std::string& value, char preferred)
{
    char quote = preferred ? preferred : '"';
    if (value.find(quote) != std::string::npos) {
        const char other = quote == '"' ? '\'' : '"';
        if (value.find(other) == std::string::npos)
            quote = other;
    }
    out += quote;
    // copied in runs between quotes: a data URL of a large image is megabytes long
    size_t from = 0;
    for (size_t at = value.find(quote); at != std::string::npos; at = value.find(quote, from)) {
        out.append(value, from, at - from);
        out += quote == '"' ? "&quot;" : "&#39;";
        from = at + 1;
    }
    out.append(value, from, std::string::npos);
    out += quote;
}

} // namespace

std::string fileToDataURL(std::string& content, const std::string& path)
{
    content.clear();
    if (!readWholeFile(content, path, kMaxEncodable))
        return std::string();
    const std::string type = sniffMediaType(content);
    if (!content.empty()) {
        const size_t n = content.size();
        const size_t size = 4 * ((n + 2) / 3) + 1;
        content.resize(size);
        const int written = base64Encode(content.data(), int(n), &content[0], int(size));
        content.resize(written < 0 ? 0 : size_t(written));
    }
    return type;
}

void inlineURLs(std::string& css, const std::string& baseDir)
{
    // The scan reads the original text; a replacement is never scanned again, so
    // the output is assembled once from the kept pieces and the data URLs.
    const std::string& in = css;
    std::string out;
    size_t copied = 0; // bytes of `in` already in `out`
    bool replaced = false;
    int state = 0;
    size_t pos = 0;
    auto isSingle = [](char c) { return c == '\''; };
    auto isDouble = [](char c) { return c == '"'; };
    auto isStop = [](char c) { return isWhite(c) || c == ')'; };
    NextOf<decltype(isSingle)> nextSingle(isSingle);
    NextOf<decltype(isDouble)> nextDouble(isDouble);
    NextOf<decltype(isStop)> nextStop(isStop);
    while (pos < in.size()) {
        const char c = in[pos];
        if ((state == 1 || state == 5) && isWhite(c)) {
            ++pos;
            continue;
        }
        if (state == 0) {
            if (c == ':')
                state = 1;
            ++pos;
            continue;
        }
        if (state >= 1 && state <= 4) {
            static const char kExpect[] = "url(";
            if (c == kExpect[state - 1])
                ++state;
            else
                state = c == ':' ? 1 : 0;
            ++pos;
            continue;
        }
        // state 5: the reference
        state = 0;
        if (c == ')') {
            ++pos;
            continue;
        }
        size_t begin = pos, end = 0;
        bool quoted = false;
        if (c == '\'' || c == '"') {
            begin = pos + 1;
            const size_t close = c == '\'' ? nextSingle.find(in, begin) : nextDouble.find(in, begin);
            if (close == std::string::npos) {
                pos = begin + 1; // unterminated: nothing is replaced
                continue;
            }
            end = close;
            quoted = true;
        } else {
            end = std::min(nextStop.find(in, begin), in.size());
        }
        const size_t length = end - begin;
        const std::string url =
            length > 0 && length <= kMaxReference ? dataURL(joinPath(baseDir, in.substr(begin, length))) : "";
        if (url.empty()) {
            pos = begin + 1;
            continue;
        }
        out.append(in, copied, begin - copied);
        if (quoted) {
            out += url;
        } else {
            out += '\'';
            out += url;
            out += '\'';
        }
        copied = end;
        replaced = true;
        pos = end + 1; // the byte right after the replacement is not examined
    }
    if (!replaced)
        return;
    out.append(in, copied, std::string::npos);
    css.swap(out);
}

void readFileInlined(std::string& out, const std::string& path)
{
    out.clear();
    if (!readWholeFile(out, path, out.max_size()))
        return;
    inlineURLs(out, dirName(path));
}

void inlineHtmlResources(std::string& html, const std::string& baseDir, const std::string& appDir)
{
    const std::string input = std::move(html);
    html.clear();
    std::string& out = html;
    HtmlTokenizer tokenizer(input.data(), input.data() + input.size());
    HtmlToken token;
    bool inImg = false;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlToken::kText:
        case HtmlToken::kError:
            out += token.text();
            break;
        case HtmlToken::kDoctype:
            out += "<!DOCTYPE";
            out += token.text();
            out += '>';
            break;
        case HtmlToken::kProcessing:
            out += "<?";
            out += token.text();
            out += "?>";
            break;
        case HtmlToken::kComment:
            break;
        case HtmlToken::kStartTag:
            out += '<';
            out += token.text();
            if (equalsNoCase(token.text(), "img"))
                inImg = true;
            break;
        case HtmlToken::kTagEnd:
            out += '>';
            inImg = false;
            break;
        case HtmlToken::kSelfClose:
            out += "/>";
            inImg = false;
            break;
        case HtmlToken::kEndTag:
            out += "</";
            out += token.text();
            out += '>';
            break;
        case HtmlToken::kAttribute: {
            out += ' ';
            out += token.text();
            if (!token.valueStart)
                break;
            out += '=';
            const std::string value(token.value());
            std::string rewritten;
            if (inImg && equalsNoCase(token.text(), "src")) {
                std::string reference = value;
                if (startsWith(reference, "$APPDIR/", 8))
                    reference = appDir.empty() ? std::string() : joinPath(appDir, reference.substr(8));
                if (!reference.empty())
                    rewritten = dataURL(joinPath(baseDir, reference));
            } else if (equalsNoCase(token.text(), "style")) {
                std::string css = value;
                inlineURLs(css, baseDir);
                if (css != value)
                    rewritten = std::move(css);
            }
            if (!rewritten.empty()) {
                appendQuoted(out, rewritten, token.quote);
            } else {
                if (token.quote)
                    out += token.quote;
                out += value;
                if (token.quote)
                    out += token.quote;
            }
            break;
        }
        default:
            break;
        }
    }
}

std::string inlinedHtmlPage(std::string body, const std::string& baseDir, const std::string& appDir,
                            const std::string& cssPath)
{
    inlineHtmlResources(body, baseDir, appDir);
    std::string css;
    readFileInlined(css, cssPath);
    return "<html>\n<head>\n<style>\n" + css + "\n</style>\n</head>\n<body>\n" + body +
           "\n</body>\n</html>\n";
}

} // namespace qorhtml
