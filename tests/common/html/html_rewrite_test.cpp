/*
 * Checks rewrite_html through its returned text and its output string, first over a table of small
 * inputs without an updater, then with one that edits each start tag's attributes before they are
 * written.
 */
#include "common/html/html_rewrite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlRewrite, Rewrite)
{
    struct Case {
        const char* in;
        const char* want;
    };
    // Attributes come out sorted by lower-cased name, so SRC=a Alt=b gives alt before src. Values
    // get single quotes unless they contain one, as "it's" does.
    const Case cases[] = {
        {"", ""},
        {"a < b", "a  b"},
        {"<IMG SRC=a Alt=b>", "<IMG alt='b' src='a'>"},
        {"<a href=x/y>", "<a href='x' y=''>"},
        {"<input disabled/>", "<input disabled=''/>"},
        {"<p t=\"it's\">", "<p t=\"it's\">"},
        {"<p t='say \"it&apos;s\"' u=\"it's &quot;x&quot;\">",
         "<p t='say \"it&apos;s\"' u=\"it's &quot;x&quot;\">"},
        {"<p a=1 A=2>", "<p a='2'>"}, // a later attribute of the same name wins
        {"<p>x</P >", "<p>x</P>"},
        {"<!doctype html><!-- gone -->t", "<!DOCTYPE html>t"},
        {"<?js a < b ?>", "<?js a < b ?>"},
        {"<a b", "<a"}, // no ">": the attributes are never written
        {"</b x>", ">"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The preset text makes a case fail if the call appends to old contents or leaves them.
        std::string out = "stale";
        EXPECT_EQ(qorhtml::rewrite_html(out, cases[i].in, nullptr), cases[i].want) << "case " << i;
        EXPECT_EQ(out, cases[i].want) << "case " << i;
    }
    std::string out = "stale";
    EXPECT_EQ(qorhtml::rewrite_html(out, nullptr, nullptr), "");
}

// Completes input elements the way the GUI service does, and records what it was shown.
class InputCompleter : public qorhtml::html_attribute_updater {
public:
    // Names arrive in lower case, so onClick matches the erase below, while the output keeps the
    // tag as written.
    void update(const std::string& tag, std::map<std::string, std::string>& attributes) override
    {
        seen += tag + ";";
        if (tag == "input" && !attributes.count("type"))
            attributes["type"] = "text";
        attributes.erase("onclick");
    }
    std::string seen;
};

TEST(HtmlRewrite, UpdaterChangesAttributes)
{
    InputCompleter completer;
    std::string out;
    qorhtml::rewrite_html(out, "<DIV onClick=x><INPUT name=n></DIV><br/>", &completer);
    EXPECT_EQ(out, "<DIV><INPUT name='n' type='text'></DIV><br/>");
    // The end tag adds no second "div;".
    EXPECT_EQ(completer.seen, "div;input;br;");
}

} // namespace
