// Tokenizes any bytes and decodes their character references. Checks that every token lies
// inside the input, that each step moves the tokenizer forward, that a token put back is read
// again unchanged, and that the readers built on the tokenizer survive the same input.
#include "common/base/html_escape.h"
#include "common/html/entities.h"
#include "common/html/html_rewrite.h"
#include "common/html/html_split.h"
#include "common/html/html_tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameToken(const qorhtml::HtmlToken& a, const qorhtml::HtmlToken& b)
{
    return a.kind == b.kind && a.start == b.start && a.end == b.end && a.valueStart == b.valueStart &&
           a.valueEnd == b.valueEnd && a.quote == b.quote && a.savedState == b.savedState;
}

class KeepAll : public qorhtml::html_attribute_updater {
public:
    void update(const std::string&, std::map<std::string, std::string>& attributes) override
    {
        attributes["checked"] = "\"'";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // An exact-size copy without a terminating zero, so that any read past the end is caught.
    const std::unique_ptr<char[]> exact(new char[size]);
    std::memcpy(exact.get(), data, size);
    const char* begin = exact.get();
    const char* end = begin + size;

    qorhtml::HtmlTokenizer tokenizer(begin, end);
    qorhtml::HtmlToken token;
    const char* last = begin;
    while (tokenizer.next(token)) {
        check(tokenizer.position() > last); // every token moves the tokenizer forward
        check(tokenizer.position() <= end);
        last = tokenizer.position();
        check(token.kind >= 1 && token.kind <= 10);
        check(begin <= token.start && token.start <= token.end && token.end <= end);
        if (token.valueStart)
            check(begin <= token.valueStart && token.valueStart <= token.valueEnd && token.valueEnd <= end);

        // The empty error token that blanks at the end of a start tag leave is the one token that
        // cannot be read again: next() stops at the end.
        if (token.start != end) {
            qorhtml::HtmlTokenizer replay = tokenizer;
            replay.unget(token);
            qorhtml::HtmlToken again;
            check(replay.next(again) && sameToken(again, token));
            check(replay.position() == tokenizer.position() && replay.state() == tokenizer.state());
        }

        const std::string decoded = qorhtml::decode_entities(token.start, token.end);
        check(decoded.size() <= 2 * static_cast<size_t>(token.end - token.start));
    }

    const std::string decoded = qorhtml::decode_entities(begin, end);
    check(decoded.size() <= 2 * text.size());
    for (const char* amp = static_cast<const char*>(std::memchr(begin, '&', text.size())); amp;
         amp = static_cast<const char*>(std::memchr(amp + 1, '&', static_cast<size_t>(end - amp - 1)))) {
        const int32_t codePoint = qorhtml::decode_entity(amp, end);
        check(codePoint == -1 || (codePoint > 0 && codePoint <= 0x10FFFF));
        // Read as zero-terminated text, the same reference decodes the same way.
        const char* terminated = text.c_str() + (amp - begin);
        check(qorhtml::decode_entity(terminated) ==
              qorhtml::decode_entity(terminated, terminated + std::strlen(terminated)));
    }

    std::string escaped = text;
    qorhtml::html_escape(escaped);

    KeepAll updater;
    std::string rewritten;
    qorhtml::rewrite_html(rewritten, text.c_str(), &updater);

    std::string head, body, attributes, content;
    qorhtml::split_html(text, head, body, attributes);
    check(head.size() + body.size() + attributes.size() <= text.size());
    qorhtml::extract_element(text, "div", content, attributes);
    check(content.size() + attributes.size() <= text.size());
    return 0;
}
