/*
 * Checks how HTML text is split into tokens by turning the token stream into one short string and
 * comparing it with the wanted one. A table of inputs goes through tokenize(), which calls next()
 * until it returns false. The other tests drive the tokenizer directly: they look at the state
 * saved in a token, put tokens back with unget(), set the ends of the range and follow the
 * position. Tokens point into the source text, so that text must outlive them.
 */
#include "common/html/html_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qorhtml::HtmlToken;
using qorhtml::HtmlTokenizer;

namespace {

// One token as a short readable word: kind(text), attributes as name, name=value or name='value'.
std::string describe(const HtmlToken& t)
{
    // Indexed by the token's kind, so the order must follow the enum's values. Entry 0 is the kind
    // of an empty token, and a new kind needs a name here before it can be described.
    static const char* const kNames[] = {"?",    "text",    "tag",     "gt", "selfclose", "end",
                                         "attr", "comment", "doctype", "pi", "error"};
    std::string out = kNames[t.kind];
    out += '(';
    out.append(t.text());
    // valueStart tells a missing value from an empty one: <a b gives attr(b), while <a b= gives
    // attr(b=).
    if (t.kind == HtmlToken::kAttribute && t.valueStart) {
        out += '=';
        // Only the opening quote is written, so an unclosed value and a closed one look the same:
        // b='xy and b='xy' both give attr(b='xy).
        if (t.quote)
            out += t.quote;
        out.append(t.value());
    }
    out += ')';
    return out;
}

std::string tokenize(const std::string& html)
{
    // Passing both ends lets a zero byte inside the string be read as input instead of ending it.
    HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
    HtmlToken token;
    std::string out;
    while (tokenizer.next(token)) {
        if (!out.empty())
            out += ' ';
        out += describe(token);
    }
    return out;
}

TEST(HtmlTokenizer, Tokens)
{
    struct Case {
        std::string in;
        std::string want;
    };
    // The inputs with a zero byte need explicit lengths, since a plain literal would stop there:
    // the first is 6 bytes and its description 29. The literal for an empty processing instruction
    // is split in two so that its question marks and bracket don't form a trigraph.
    const Case cases[] = {
        {"", ""},
        {"plain", "text(plain)"},
        {"a < b", "text(a ) error(<) text( b)"},
        {"<a href=x/y>", "tag(a) attr(href=x) error(/) attr(y) gt(>)"},
        {"<input disabled>", "tag(input) attr(disabled) gt(>)"},
        {"<p x='1>2'>", "tag(p) attr(x='1>2) gt(>)"},
        {"<p x=\"a\nb\" y = 'c'>", "tag(p) attr(x=\"a\nb) attr(y='c) gt(>)"},
        {"<br/>", "tag(br) selfclose(/>)"},
        {"<br />x", "tag(br) selfclose(/>) text(x)"},
        {"</b >", "end(b)"},
        {"</b x>", "error(</b x) text(>)"},
        {"<!doctype html>", "doctype( html)"},
        {"<!-- a -- b -->", "comment( a -- b )"},
        {"<!---->", "comment()"},
        {"<!-->", "error(<!-->)"},
        {"<?barcode x?>", "pi(barcode x)"},
        {"<?"
         "?>",
         "pi()"},
        {"<?>", "error(<?>)"},
        {"a<!-- open", "text(a) error(<!-- open)"},
        {"<?pi open", "error(<?pi open)"},
        {"<!DOCTYPE html", "error(<!DOCTYPE html)"},
        {"</b", "error(</b)"},
        {"</b  ", "error(</b  )"},
        {"<a b", "tag(a) attr(b)"},
        {"<a b='xy", "tag(a) attr(b='xy)"},
        {"<a b=xy", "tag(a) attr(b=xy)"},
        {"<a b=", "tag(a) attr(b=)"},
        {"<a b  ", "tag(a) attr(b)"},
        {"<a ", "tag(a) error()"},
        {"<a", "tag(a)"},
        {"<", "error(<)"},
        {"x<", "text(x) error(<)"},
        {"</", "error(<) text(/)"},
        {"<!x>", "error(<) text(!x>)"},
        {"< a>", "error(<) text( a>)"},
        {"<my-tag>", "tag(my) attr(-tag) gt(>)"},
        {"<a =x>", "tag(a) error(=) attr(x) gt(>)"},
        {"<a 'q'>", "tag(a) error(') attr(q) error(') gt(>)"},
        {"<a b=`c`>", "tag(a) attr(b=) attr(`c`) gt(>)"},
        {"<a b=c<d>", "tag(a) attr(b=c) attr(<d) gt(>)"},
        {"<a\tb\r\nc>", "tag(a) attr(b) attr(c) gt(>)"},
        {"<a\fb>", "tag(a) attr(\fb) gt(>)"},
        {std::string("<a \0b>", 6), std::string("tag(a) error(\0) attr(b) gt(>)", 29)},
        {std::string("x\0y", 3), std::string("text(x\0y)", 9)},
        {"<style>p{}</style>", "tag(style) gt(>) text(p{}) end(style)"},
        {"<A HREF=1>T</A>", "tag(A) attr(HREF=1) gt(>) text(T) end(A)"},
        {"<a b=\"\" c= >", "tag(a) attr(b=\") attr(c=) gt(>)"}, // empty values, quoted and not
        {"<1>x</1>", "tag(1) gt(>) text(x) end(1)"},
        {"<!DOCTYPE><!--->-->", "doctype() comment(->)"}, // the "--" of "-->" starts after "<!--"
        {"<a/b>", "tag(a) error(/) attr(b) gt(>)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tokenize(cases[i].in), cases[i].want) << "case " << i;
}

TEST(HtmlTokenizer, NextClearsTheTokenAndSavesTheState)
{
    const std::string html = "<a b=c>";
    HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
    HtmlToken token;
    std::vector<int32_t> saved;
    while (tokenizer.next(token)) {
        saved.push_back(token.savedState);
        if (token.kind != HtmlToken::kAttribute) {
            EXPECT_EQ(token.valueStart, nullptr);
            EXPECT_EQ(token.quote, 0);
        }
    }
    // The saved state is the one in force before the token was read: 0 for the tag, then 3 for the
    // attribute and for the closing bracket.
    EXPECT_EQ(saved, (std::vector<int32_t>{0, 3, 3}));
    // The call that returned false has also cleared the token, so nothing of the last bracket
    // remains in it.
    EXPECT_EQ(token.kind, 0);
    EXPECT_EQ(token.start, nullptr);
}

// Every kind of token, put back, is read again unchanged; the document build relies on this.
TEST(HtmlTokenizer, UngetReadsTheSameTokenAgain)
{
    const std::string inputs[] = {
        "t<a b='1' c=2 d>x</a><br/><!-- c --><!DOCTYPE h><?pi?>< </b x>",
        "<a b",
        "<a b  ",
        "a<!-- open",
    };
    for (size_t i = 0; i < std::size(inputs); ++i) {
        const std::string& html = inputs[i];
        HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
        HtmlToken token;
        int n = 0;
        while (tokenizer.next(token)) {
            // The copy records where reading stood after the token, to compare with the second
            // reading.
            const HtmlTokenizer after = tokenizer;
            tokenizer.unget(token);
            HtmlToken again;
            // This second reading also moves the tokenizer forward again, so the loop goes on with
            // the next token.
            ASSERT_TRUE(tokenizer.next(again)) << "case " << i << " token " << n;
            EXPECT_EQ(describe(again), describe(token)) << "case " << i << " token " << n;
            EXPECT_EQ(again.savedState, token.savedState) << "case " << i << " token " << n;
            EXPECT_EQ(tokenizer.position(), after.position()) << "case " << i << " token " << n;
            EXPECT_EQ(tokenizer.state(), after.state()) << "case " << i << " token " << n;
            ++n;
        }
    }
}

TEST(HtmlTokenizer, UngetOfAnEmptyTokenChangesNothing)
{
    const char* html = "<a>";
    HtmlTokenizer tokenizer(html);
    // A default token has no start to go back to, so the tokenizer must stay at the tag.
    tokenizer.unget(HtmlToken());
    HtmlToken token;
    ASSERT_TRUE(tokenizer.next(token));
    EXPECT_EQ(describe(token), "tag(a)");
}

TEST(HtmlTokenizer, RangesAndTerminatingZero)
{
    // Without an end the text runs to its zero byte.
    HtmlTokenizer whole("ab<i>");
    EXPECT_EQ(whole.end() - whole.position(), 5);

    // An explicit end is never passed: the comment's closer lies outside the range.
    const char* text = "<!-- x -->";
    // Seven bytes end after the blank that follows x, so the open comment becomes one error token
    // and nothing is left for a second call.
    HtmlTokenizer cut(text, text + 7);
    HtmlToken token;
    ASSERT_TRUE(cut.next(token));
    EXPECT_EQ(describe(token), "error(<!-- x )");
    EXPECT_FALSE(cut.next(token));

    HtmlTokenizer none(nullptr);
    EXPECT_FALSE(none.next(token));
    HtmlTokenizer empty;
    EXPECT_FALSE(empty.next(token));
}

TEST(HtmlTokenizer, TokensCoverTheInputInOrder)
{
    // Apart from the blanks inside tags and the openers, tokens tile the input: each one starts
    // at or after the previous one's end, and the position only moves forward.
    const std::string html = "<p class=\"a\" id=b>x &amp; y<br/></p><!--c--><?t?>z";
    HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
    HtmlToken token;
    const char* last = html.data();
    while (tokenizer.next(token)) {
        EXPECT_GE(token.start, last);
        EXPECT_LE(token.end, html.data() + html.size());
        // For an attribute with a value, end closes only the name. The value's end lies further
        // on, and the next token must not start before it.
        last = token.valueEnd ? token.valueEnd : token.end;
    }
    EXPECT_EQ(tokenizer.position(), html.data() + html.size());
}

} // namespace
