#pragma once

#include <cstdint>
#include <string_view>

namespace qorhtml {

// One token of the HTML dialect: byte ranges into the tokenizer's text.
struct HtmlToken {
    // Token kinds.
    static constexpr int32_t kText = 1;       // text up to the next "<"
    static constexpr int32_t kStartTag = 2;   // the name after "<"
    static constexpr int32_t kTagEnd = 3;     // ">" closing a start tag
    static constexpr int32_t kSelfClose = 4;  // "/>" closing a start tag
    static constexpr int32_t kEndTag = 5;     // the name between "</" and ">"
    static constexpr int32_t kAttribute = 6;  // name in start..end, value in valueStart..valueEnd
    static constexpr int32_t kComment = 7;    // between "<!--" and "-->"
    static constexpr int32_t kDoctype = 8;    // between "<!DOCTYPE" and ">"
    static constexpr int32_t kProcessing = 9; // between "<?" and "?>"
    static constexpr int32_t kError = 10;     // bytes given up

    int32_t kind = 0;
    const char* start = nullptr;
    const char* end = nullptr;
    const char* valueStart = nullptr; // null when the attribute has no value
    const char* valueEnd = nullptr;
    char quote = 0;         // quote around the value, 0 when unquoted
    int32_t savedState = 0; // tokenizer state before this token was read

    std::string_view text() const { return std::string_view(start, static_cast<size_t>(end - start)); }
    std::string_view value() const
    {
        return std::string_view(valueStart, static_cast<size_t>(valueEnd - valueStart));
    }
};

// Pull tokenizer over a byte range. Allocates nothing; copy it to look ahead or restart.
// The text must outlive the tokenizer and its tokens.
class HtmlTokenizer {
public:
    // States between steps.
    static constexpr int32_t kBetweenTags = 0;
    static constexpr int32_t kStartTagName = 1;
    static constexpr int32_t kEndTagName = 2;
    static constexpr int32_t kInStartTag = 3;
    static constexpr int32_t kInComment = 4;
    static constexpr int32_t kInProcessing = 5;
    static constexpr int32_t kInDoctype = 6;

    HtmlTokenizer() = default;
    // A null end means the text runs to its terminating zero byte; a null begin is empty.
    explicit HtmlTokenizer(const char* begin, const char* end = nullptr);

    // Clears the token and reads the next one; false once the input is used up.
    bool next(HtmlToken& token);
    // One step of the state machine; false only when nothing is left between tags.
    bool scan(HtmlToken& token);
    // Puts a token back so that the next call of next() reads it again.
    void unget(const HtmlToken& token);

    const char* position() const { return position_; }
    const char* end() const { return end_; }
    int32_t state() const { return state_; }

private:
    // The steps of scan, one per state; each reads from p and returns scan's answer.
    enum class Opened { kNothingLeft, kToken, kMarkup };
    // Between tags: text up to the next "<" or a lone "<" (a token), or the opener of markup, which
    // sets the next state and moves p past it.
    Opened scan_between_tags(HtmlToken& token, const char*& p);
    bool scan_end_tag_name(HtmlToken& token, const char* p);
    // An attribute (name and value), the end of the tag, or one byte given up.
    bool scan_in_start_tag(HtmlToken& token, const char* p);
    // A comment, processing instruction or doctype: its text up to `closer`, the opener being
    // `opener_length` bytes before p.
    bool scan_to_closer(HtmlToken& token, const char* p, int32_t kind, size_t opener_length,
                        const char* closer, size_t closer_length);
    // Gives up everything from the opener to the end of the input.
    bool fail_to_end(HtmlToken& token, const char* opener);

    const char* position_ = nullptr;
    const char* end_ = nullptr;
    int32_t state_ = kBetweenTags;
};

} // namespace qorhtml
