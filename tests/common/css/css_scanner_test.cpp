/*
 * Pins down how CSS text is cut into tokens, and how escapes and code points become bytes. The
 * table test renders a text's whole token stream as one string, so a mismatch shows kinds, texts
 * and boundaries together. Two more tests call next directly, because the offset it moves and the
 * pointer it returns both belong to the contract. The caller owns that offset: a null token that
 * moved it by one means a NUL byte, and one that left it alone means the end. The remaining tests
 * exercise unescape and encode_utf8 without a scanner.
 */
#include "common/css/css_scanner.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qorhtml {
namespace {

// Kinds below 256 are the byte itself, so 46 prints as '.' and 129 as #129. Space, control bytes
// and bytes from 127 up print as numbers to keep failure messages readable.
std::string kindName(int32_t kind)
{
    static const char* const kNames[] = {
        "ANGLE",    "257",         "258",       "BAD_STRING", "BAD_URI",    "CDC",
        "CDO",      "CHARSET_SYM", "264",       "DASHMATCH",  "EMS",        "EXS",
        "FREQ",     "FUNCTION",    "HASH",      "IDENT",      "IMPORT_SYM", "IMPORTANT_SYM",
        "INCLUDES", "LENGTH",      "MEDIA_SYM", "NUMBER",     "PAGE_SYM",   "PERCENTAGE",
        "S",        "STRING",      "TIME",      "URI"};
    // The 28 names are indexed by kind - 256, so their order has to follow the scanner's
    // numbering; a kind added there needs a name and a new upper bound here.
    if (kind >= 256 && kind <= 283)
        return kNames[kind - 256];
    char buf[16];
    if (kind > 32 && kind < 127)
        snprintf(buf, sizeof buf, "'%c'", static_cast<char>(kind));
    else
        snprintf(buf, sizeof buf, "#%d", kind);
    return buf;
}

// Every token of the text as KIND(text), single bytes as 'c' or #code, a NUL byte as <nul>.
std::string scanAll(const std::string& text)
{
    CSS::Scanner scanner(text);
    std::string out;
    uint32_t pos = 0;
    while (pos < text.size()) {
        uint32_t before = pos;
        const CSS::Token* token = scanner.next(pos);
        if (!out.empty())
            out += ' ';
        if (!token) {
            // Null inside the text is accepted only as a one-byte step. Any other movement ends
            // the scan with a marker, since an offset that stayed put would repeat this loop
            // forever.
            if (pos != before + 1)
                return out + "<stuck>";
            out += "<nul>";
            continue;
        }
        out += kindName(token->kind);
        if (token->kind >= 256)
            out += "(" + token->text + ")";
    }
    return out;
}

// The longest match wins, and a failed longer match falls back to a shorter one: 10pxx gives
// LENGTH(10px) then IDENT(x), while 10foo gives NUMBER(10) then IDENT(foo). Adjacent blanks and
// comments merge into a single S token.
TEST(CssScanner, TokenTable)
{
    struct Case {
        std::string in;
        std::string want;
    };
    // Token text is compared after unescaping: in "10\70 x" the hex escape yields p and swallows
    // the blank, so the unit reads px and the kind is LENGTH. Keywords ignore case, except
    // @charset, which also needs its trailing space. Byte 0xA0 can form an identifier but 0x9F
    // cannot, so a UTF-8 character may be split between tokens. Inputs holding a NUL pass an
    // explicit length, because a plain literal would end there.
    const Case cases[] = {
        {"div.cls > p:hover { color: red !important; }",
         "IDENT(div) '.' IDENT(cls) S( ) '>' S( ) IDENT(p) ':' IDENT(hover) S( ) '{' S( ) IDENT(color) ':' "
         "S( ) "
         "IDENT(red) S( ) IMPORTANT_SYM(!important) ';' S( ) '}'"},
        {"/* c */x", "S(/* c */) IDENT(x)"},
        {" /* a */ /* b */ c", "S( /* a */ /* b */ ) IDENT(c)"},
        {"! /*x*/ important", "IMPORTANT_SYM(! /*x*/ important)"},
        {"!imp", "'!' IDENT(imp)"},
        {"!IMPORTANT", "IMPORTANT_SYM(!IMPORTANT)"},
        {"1.5em 2ex 3% .5 12",
         "EMS(1.5em) S( ) EXS(2ex) S( ) PERCENTAGE(3%) S( ) NUMBER(.5) S( ) NUMBER(12)"},
        {"10PX 10Px 10\\70 x", "LENGTH(10PX) S( ) LENGTH(10Px) S( ) LENGTH(10px)"},
        {"10\\0050x 10\\px", "LENGTH(10Px) S( ) LENGTH(10px)"},
        {"10kHz 10grad 10s 10ms 10deg 10rad 10Hz",
         "FREQ(10kHz) S( ) ANGLE(10grad) S( ) TIME(10s) S( ) TIME(10ms) S( ) "
         "ANGLE(10deg) S( ) ANGLE(10rad) S( ) FREQ(10Hz)"},
        {"1cm 2mm 3in 4pt 5pc",
         "LENGTH(1cm) S( ) LENGTH(2mm) S( ) LENGTH(3in) S( ) LENGTH(4pt) S( ) LENGTH(5pc)"},
        {"\\41 BC", "IDENT(ABC)"},
        {"#\\31 x", "HASH(#1x)"},
        {"'a\\'b'", "STRING('a'b')"},
        {"\"ab\\\ncd\"", "STRING(\"ab\ncd\")"},
        {"\"ab\ncd", "BAD_STRING(\"ab) S(\n) IDENT(cd)"},
        {"'abc", "BAD_STRING('abc)"},
        {"url( 'a.png' ) URL(x)", "URI(url( 'a.png' )) S( ) URI(URL(x))"},
        {"url(a\\)b)", "URI(url(a)b))"},
        {"url(a'b')", "BAD_URI(url(a) STRING('b') ')'"},
        // a backslash in a URL is a URL byte as well as an escape: the longer reading wins
        {"url(a\\)", "URI(url(a))"},
        {"url(a\\\n)", "URI(url(a\n))"},
        {"url(a\\\nb)", "BAD_URI(url(a\n) IDENT(b) ')'"},
        {std::string("url(\\\\'~\0", 9), "BAD_URI(url(\\'~) <nul>"},
        {"url(a b)", "BAD_URI(url(a ) IDENT(b) ')'"},
        {"url(", "BAD_URI(url()"},
        {"url()", "URI(url())"},
        {"url('a' b)", "BAD_URI(url('a' ) IDENT(b) ')'"},
        {"url (", "IDENT(url) S( ) '('"},
        {"rgb(1", "FUNCTION(rgb() NUMBER(1)"},
        {"@charset ", "CHARSET_SYM(@charset )"},
        {"@Charset x", "'@' IDENT(Charset) S( ) IDENT(x)"},
        {"@charset", "'@' IDENT(charset)"},
        {"@MEDIA @Page @\\69mport", "MEDIA_SYM(@MEDIA) S( ) PAGE_SYM(@Page) S( ) IMPORT_SYM(@import)"},
        {"@\\p\\age", "'@' IDENT(p\nge)"},
        {"@font-face", "'@' IDENT(font-face)"},
        {"@importx !importantx", "IMPORT_SYM(@import) IDENT(x) S( ) IMPORTANT_SYM(!important) IDENT(x)"},
        {"a\xC4\x81"
         "b",
         "IDENT(a\xC4) #129 IDENT(b)"},
        {"\x85\x9F\xA0", "#133 #159 IDENT(\xA0)"},
        {"10foo 1e3", "NUMBER(10) IDENT(foo) S( ) NUMBER(1) IDENT(e3)"},
        {"10pxx 10emx", "LENGTH(10px) IDENT(x) S( ) EMS(10em) IDENT(x)"},
        {"-5 +.5", "'-' NUMBER(5) S( ) '+' NUMBER(.5)"},
        {"1. 1.2.3", "NUMBER(1) '.' S( ) NUMBER(1.2) NUMBER(.3)"},
        {"-foo --x -->", "IDENT(-foo) S( ) '-' IDENT(-x) S( ) CDC(-->)"},
        {"<!-- ~= |= ~ |", "CDO(<!--) S( ) INCLUDES(~=) S( ) DASHMATCH(|=) S( ) '~' S( ) '|'"},
        {"# ##a", "'#' S( ) '#' HASH(#a)"},
        {"\\\nx", "'\\' S(\n) IDENT(x)"},
        {"a\\", "IDENT(a\\)"},
        {"\\", "IDENT(\\)"},
        {"a\x0b"
         "b",
         "IDENT(a) #11 IDENT(b)"},
        {"a/* open", "IDENT(a) S(/* open)"},
        {"/*/*/*", "S(/*/*/) '*'"},
        {"/* /* /*", "S(/* /* /*)"},
        {std::string("a\0b", 3), "IDENT(a) <nul> IDENT(b)"},
        {"-a( _x \\30 y", "FUNCTION(-a() S( ) IDENT(_x) S( ) IDENT(0y)"},
        {"50% 3.14%", "PERCENTAGE(50%) S( ) PERCENTAGE(3.14%)"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(scanAll(cases[i].in), cases[i].want) << "case " << i;
}

TEST(CssScanner, NulBytesAndEnd)
{
    // The length of 3 keeps the NUL and the b after it in the string.
    const std::string text("a\0b", 3);
    CSS::Scanner scanner(text);
    uint32_t pos = 1;
    EXPECT_EQ(scanner.next(pos), nullptr);
    EXPECT_EQ(pos, 2u);
    pos = 1; // asked again at the NUL: still no token, still one byte on
    EXPECT_EQ(scanner.next(pos), nullptr);
    EXPECT_EQ(pos, 2u);

    pos = 2;
    const CSS::Token* b = scanner.next(pos);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, "b");
    pos = 3; // at the end: no token, offset kept, memory untouched
    EXPECT_EQ(scanner.next(pos), nullptr);
    EXPECT_EQ(pos, 3u);
    pos = 2;
    // The same pointer comes back although a null answer at the end lay in between.
    EXPECT_EQ(scanner.next(pos), b);
    EXPECT_EQ(pos, 3u);
    // An offset beyond the text is a valid question too, and is not pulled back to the size.
    pos = 100;
    EXPECT_EQ(scanner.next(pos), nullptr);
    EXPECT_EQ(pos, 100u);
}

TEST(CssScanner, RepeatedRequestIsAnsweredFromMemory)
{
    CSS::Scanner scanner("abc def");
    uint32_t pos = 0;
    const CSS::Token* first = scanner.next(pos);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pos, 3u);
    // Rewinding to the token's start repeats the request. The same object must come back, and the
    // offset must still move to 3.
    pos = 0;
    EXPECT_EQ(scanner.next(pos), first);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(first->kind, CSS::IDENT);
    EXPECT_EQ(first->text, "abc");
}

TEST(CssScanner, Unescape)
{
    struct Case {
        std::string in;
        std::string want;
    };
    // A hex escape takes up to six digits and then one blank, with CR LF counting as one: \41
    // followed by two blanks and B leaves "A B". \1234567 is therefore 0x123456 plus a literal 7.
    // The letters n, r and t give control characters only in lower case, \f is the hex digit 15,
    // and a backslash at the end stays.
    const Case cases[] = {
        {"\\41", "A"},
        {"\\41 B", "AB"},
        {"\\41\r\nB", "AB"},
        {"\\41\vB", "AB"},
        {"\\41  B", "A B"},
        {"\\n\\r\\t", "\n\r\t"},
        {"\\N", "N"},
        {"\\f", "\x0f"},
        {"\\\\", "\\"},
        {"\\;x", ";x"},
        {"\\0", std::string(1, '\0')},
        {"abc\\", "abc\\"},
        {"\\1234567", "\xF4\xA3\x91\x96"
                      "7"},
        {"\\FFFFFF", "\xF8\xBF\xBF\xBF\xBF"},
        {"\\e9t\\E9", "\xC3\xA9t\xC3\xA9"},
        {"no escapes", "no escapes"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(CSS::unescape(cases[i].in), cases[i].want) << "case " << i;
}

TEST(CssScanner, EncodeUtf8LongForms)
{
    struct Case {
        uint32_t in;
        std::string want;
    };
    // The values sit on the edges of the five-byte form (0x200000 to 0x3FFFFFF) and the six-byte
    // form (0x4000000 to 0x7FFFFFFF). A lone surrogate is encoded like any other three-byte value.
    const Case cases[] = {
        {0, std::string(1, '\0')},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0xD800, "\xED\xA0\x80"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(CSS::encode_utf8(cases[i].in), cases[i].want) << "case " << i;
}

// Python's UTF-8 codec (with surrogates passed through) is the reference for one to four bytes.
TEST(CssScanner, EncodeUtf8MatchesPython)
{
    std::string ours;
    std::string input;
    // Each value below 0x1000 is tried, which covers the switches to two bytes at 0x80 and three
    // at 0x800; above that, steps of 97 sample the range. The bound is the largest value Python's
    // chr accepts, plus one.
    for (uint32_t v = 0; v < 0x110000; v += (v < 0x1000 ? 1 : 97)) {
        input += std::to_string(v) + "\n";
        ours += qortest::hexBytes(CSS::encode_utf8(v)) + '\n';
    }
    qortest::ProcessResult py =
        qortest::runPython("import sys\n"
                           "for line in sys.stdin:\n"
                           "    print(chr(int(line)).encode('utf-8', 'surrogatepass').hex())\n",
                           input);
    // Checked first, so that a Python run that failed is not reported as an encoding mismatch.
    ASSERT_EQ(py.status, 0);
    // Comparing inside EXPECT_TRUE keeps thousands of lines out of the failure message.
    EXPECT_TRUE(py.out == ours);
}

} // namespace
} // namespace qorhtml
