/*
 * Runs html_escape() in place on a copy of each input: markup characters become entities, a line
 * feed becomes a break tag, other controls become blanks, and UTF-8 bytes stay.
 */
#include "common/base/html_escape.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(HtmlEscape, MarkupLineFeedsAndControls)
{
    struct Case {
        std::string in;
        std::string want;
    };
    // The explicit length 7 keeps the zero byte inside the input.
    const Case cases[] = {
        {"", ""},
        {"one\ntwo", "one<br>two"},
        {"&lt;", "&amp;lt;"},
        {"<a href=\"x\">'</a>", "&lt;a href=&quot;x&quot;&gt;&apos;&lt;/a&gt;"},
        {std::string("a\tb\rc\0d", 7), "a b c d"},
        {"\xC3\xA9", "\xC3\xA9"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string text = cases[i].in;
        qorhtml::html_escape(text);
        EXPECT_EQ(text, cases[i].want) << "case " << i;
    }
}

} // namespace
