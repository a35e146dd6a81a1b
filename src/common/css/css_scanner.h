#pragma once

#include "common/css/css.h"

#include <cstdint>
#include <string>

namespace qorhtml {

// Token kinds named after the CSS 2.1 lexical scanner; codes 257, 258 and 264 are never produced.
enum CSS::TokenKind : int32_t {
    ANGLE = 256,
    BAD_STRING = 259,
    BAD_URI = 260,
    CDC = 261,
    CDO = 262,
    CHARSET_SYM = 263,
    DASHMATCH = 265,
    EMS = 266,
    EXS = 267,
    FREQ = 268,
    FUNCTION = 269,
    HASH = 270,
    IDENT = 271,
    IMPORT_SYM = 272,
    IMPORTANT_SYM = 273,
    INCLUDES = 274,
    LENGTH = 275,
    MEDIA_SYM = 276,
    NUMBER = 277,
    PAGE_SYM = 278,
    PERCENTAGE = 279,
    S = 280,
    STRING = 281,
    TIME = 282,
    URI = 283,
};

// One token: its kind and the bytes it covers with escapes decoded.
struct CSS::Token {
    int32_t kind = 0;
    std::string text;
};

// Longest-match scanner over one CSS text. The caller owns the read position; the last token
// is remembered so that a backtracking parser asking again at the same offset costs no scan.
class CSS::Scanner {
public:
    explicit Scanner(const std::string& text);
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The token starting at `position` (moved past it), or null at the end of the text or on a NUL byte.
    const Token* next(uint32_t& position);

    const std::string& text() const { return text_; }

private:
    std::string text_;
    int32_t remembered_start_ = -1;
    Token remembered_;
    uint32_t remembered_end_ = 0;
};

} // namespace qorhtml
