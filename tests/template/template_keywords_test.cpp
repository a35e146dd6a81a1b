/*
 * Runs small templates through htmlSubstitute and compares the exact output, keyword by keyword.
 * Tables of cases go to check(), which expects success, or to checkFails(), which expects the text
 * back unchanged; each case gets fresh copies, so none depends on another. The fixture loads a
 * catalog of three texts, while two tests pass an unloaded catalog or none. Hook tables serve the
 * application mode tests, where the recorded calls are checked too.
 */
#include "common/catalog.h"
#include "recording_context.h"
#include "template/html_substitute.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::string>;

struct Case {
    std::string text;
    Values values;
    std::string want;
};

// One table per keyword; each case expands on its own with the catalog below.
class TemplateKeywordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NOPE is not among the keys, so the tests use it as an unknown one. PAREN shows that
        // catalog text keeps its parentheses, whereas those in a template's default become angle
        // brackets.
        const std::string file =
            dir_.write("texts.ctlg", "TITLE=Greeting\nAMOUNT=Amount due\nPAREN=(kept)\n");
        ASSERT_TRUE(catalog_.load(file));
    }

    void check(const std::vector<Case>& cases, const qorhtml::ExtContext* ctx = nullptr)
    {
        for (size_t i = 0; i < cases.size(); ++i) {
            std::string text = cases[i].text;
            Values values = cases[i].values;
            // Both start with old content, so the checks for an empty string prove that a
            // successful run clears them.
            std::string errors = "stale", exitText = "stale";
            const bool ok = qorhtml::htmlSubstitute(text, values, &catalog_, errors, exitText, ctx);
            EXPECT_TRUE(ok) << "case " << i << ": " << errors;
            EXPECT_EQ(text, cases[i].want) << "case " << i;
            EXPECT_EQ(errors, "") << "case " << i;
            EXPECT_EQ(exitText, "") << "case " << i;
        }
    }

    // A case that must fail the whole substitution without an error line and leave the text.
    void checkFails(const std::vector<Case>& cases)
    {
        for (size_t i = 0; i < cases.size(); ++i) {
            std::string text = cases[i].text;
            Values values = cases[i].values;
            std::string errors, exitText;
            EXPECT_FALSE(qorhtml::htmlSubstitute(text, values, &catalog_, errors, exitText, nullptr))
                << "case " << i;
            EXPECT_EQ(text, cases[i].text) << "case " << i;
            EXPECT_EQ(errors, "") << "case " << i;
        }
    }

    qortest::TempDir dir_;
    qorhtml::Catalog catalog_;
};

TEST_F(TemplateKeywordsTest, Var)
{
    // Values are escaped: a newline becomes a line break, and tab, carriage return and NUL become
    // one space each. Blanks around the name are cut but inner ones belong to it, so "first name"
    // is one key. A value that looks like a directive is escaped as well, so no later pass expands
    // it.
    check({
        {"<?var name?>", {{"name", "a<b & c"}}, "a&lt;b &amp; c"},
        {"<?var name?>", {{"name", "one\ntwo"}}, "one<br>two"},
        {"<?var first name?>", {{"first name", "Ann"}, {"first", "no"}}, "Ann"},
        {"[<?var missing?>]", {}, "[]"},
        {"<?var q?>", {{"q", "\"'\t\r>"}}, "&quot;&apos;  &gt;"},
        {"<?var ?>", {{"", "empty key"}}, "empty key"},
        {"<?var?>", {{"", "x"}}, "<?var?>"},
        {"<?var  \t name \n ?>", {{"name", "trimmed"}}, "trimmed"},
        {"<?var code?>", {{"code", "<?var other?>"}, {"other", "x"}}, "&lt;?var other?&gt;"},
        {std::string("<?var z?>", 9), {{"z", std::string("a\0b", 3)}}, "a b"},
    });
}

TEST_F(TemplateKeywordsTest, VarHtml)
{
    // Values go in unescaped, so directives inside them take effect: x yields the directive for y,
    // y the one for z, and z the word "deep".
    check({
        {"<?varhtml x?>", {{"x", "<b>x</b>"}}, "<b>x</b>"},
        {"<?varhtml x?>", {}, ""},
        {"<?varhtml first name?>", {{"first name", "&amp;"}}, "&amp;"},
        // the output is expanded by the next pass
        {"<?varhtml x?>", {{"x", "<i><?var y?></i>"}, {"y", "<"}}, "<i>&lt;</i>"},
        {"<?varhtml x?>", {{"x", "<?varhtml y?>"}, {"y", "<?varhtml z?>"}, {"z", "deep"}}, "deep"},
    });
}

TEST_F(TemplateKeywordsTest, VarHtmlInApplicationModeGivesNothing)
{
    for (int version = 1; version <= 4; ++version) {
        qortest::HookRecord record;
        record.appMode = true;
        const qorhtml::ExtContext ctx = qortest::recordingContext(version, record);
        check({{"[<?varhtml x?>]", {{"x", "<b>x</b>"}}, "[]"}}, &ctx);
        EXPECT_EQ(record.calls, std::vector<std::string>{"isAppMode"}) << "version " << version;

        qortest::HookRecord loose;
        const qorhtml::ExtContext looseCtx = qortest::recordingContext(version, loose);
        check({{"[<?varhtml x?>|<?var x?>]", {{"x", "<b>"}}, "[<b>|&lt;b&gt;]"}}, &looseCtx);
        // One call for two directives: var does not ask for the mode.
        EXPECT_EQ(loose.calls, std::vector<std::string>{"isAppMode"}) << "version " << version;
    }
    qorhtml::ExtContext noHook{};
    noHook.version = 4;
    check({{"<?varhtml x?>", {{"x", "<b>"}}, "<b>"}}, &noHook);
}

TEST_F(TemplateKeywordsTest, Text)
{
    // The first blank, tab or line end splits key from default and stays with the default, so an
    // unknown NOPE gives " Hello" with its leading space. A known key wins and its default is
    // dropped.
    check({
        {"<?text TITLE?>", {}, "Greeting"},
        {"<?text NOPE?>", {}, ""},
        {"<?text TITLE Hello (i)world(/i)?>", {}, "Greeting"},
        {"<?text NOPE Hello (i)world(/i)?>", {}, " Hello <i>world</i>"},
        {"<?text NOPE\tTab?>", {}, "\tTab"},
        {"<?text NOPE\nline?>", {}, "\nline"},
        {"<?text NOPE\r\ncr?>", {}, "\r\ncr"},
        // vertical tab and form feed end the name but do not split key and default
        {"<?text NOPE\vx?>", {}, ""},
        // no backslash processing in the default
        {"<?text NOPE a\\(b) c?>", {}, " a\\<b> c"},
        {"<?text PAREN?>", {}, "(kept)"},
    });
}

TEST_F(TemplateKeywordsTest, TextWithoutLoadedCatalog)
{
    qorhtml::Catalog empty;
    std::string text = "[<?text TITLE?>|<?text TITLE (b)d(/b)?>|<?textvar k?>|<?textvar k d?>]";
    Values values{{"k", "TITLE"}};
    std::string errors, exitText;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, &empty, errors, exitText, nullptr));
    // The four results between the bars are nothing, the default with its leading space, nothing,
    // and " d".
    EXPECT_EQ(text, "[| <b>d</b>|| d]");
}

TEST_F(TemplateKeywordsTest, NoCatalogAtAllReadsAsAnEmptyOne)
{
    std::string text = "[<?text TITLE?>|<?text TITLE (b)d(/b)?>|<?textvar k?>|<?textvar k d?>]";
    Values values{{"k", "TITLE"}};
    std::string errors, exitText;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, nullptr, errors, exitText, nullptr));
    EXPECT_EQ(text, "[| <b>d</b>|| d]");
}

TEST_F(TemplateKeywordsTest, TextVar)
{
    // The variable's value is the catalog key. Unlike in var, the name ends at the first blank:
    // "first name" reads the variable first, whose AMOUNT gives "Amount due", and " name" is only
    // the default.
    check({
        {"<?textvar k?>", {{"k", "TITLE"}}, "Greeting"},
        {"<?textvar k?>", {{"k", "NOPE"}}, ""},
        {"<?textvar k?>", {}, ""},
        {"<?textvar k (b)dflt(/b)?>", {}, " <b>dflt</b>"},
        {"<?textvar k dflt?>", {{"k", "AMOUNT"}}, "Amount due"},
        {"<?textvar k dflt?>", {{"k", "NOPE"}}, " dflt"},
        {"<?textvar first name?>", {{"first name", "TITLE"}, {"first", "AMOUNT"}}, "Amount due"},
    });
}

TEST_F(TemplateKeywordsTest, BarcodeVar)
{
    // The value is percent-encoded, so a "?>" in it becomes %3F%3E and cannot close the new
    // directive early. A missing variable removes the directive, while an empty one leaves an
    // empty field, hence the two spaces after qr.
    check({
        {"<?barcodevar qr-m pan 100 100?>", {{"pan", "12 34"}}, "<?barcode qr-m 12%2034 100 100?>"},
        {"<?barcodevar qr-m pan 100 100?>", {}, ""},
        {"<?barcodevar code128 pan?>", {{"pan", "a&b/~*"}}, "<?barcode code128 a%26b%2F~*?>"},
        {"<?barcodevar qr  pan\t1\n2  3?>", {{"pan", ""}}, "<?barcode qr  1 2 3?>"},
        {"<?barcodevar qr pan?>", {{"pan", "\xC3\xA9?>"}}, "<?barcode qr %C3%A9%3F%3E?>"},
    });
    // Without a variable name the whole text fails; in the second case the valid var before it
    // stays unexpanded too.
    checkFails({
        {"<?barcodevar qr-m?>", {{"qr-m", "x"}}, ""},
        {"<?var a?><?barcodevar ?>", {{"a", "x"}}, ""},
    });
}

TEST_F(TemplateKeywordsTest, ExistenceTests)
{
    // Only presence counts, so an empty x exists. Parentheses stand for angle brackets, which lets
    // (?var y?) become a directive for the next pass; a backslash keeps them literal. "?>" ends
    // the directive even after a backslash, and that backslash is dropped.
    check({
        {"<?ifexist x (b)yes(/b)?>", {{"x", ""}}, "<b>yes</b>"},
        {"<?ifexist x (b)yes(/b)?>", {}, ""},
        {"<?ifnexist x no?>", {}, "no"},
        {"<?ifnexist x no?>", {{"x", "1"}}, ""},
        {"<?ifexist x \\(a\\) \\\\ b\\?>", {{"x", "1"}}, "(a) \\ b"},
        {"<?ifexist x   a  (b)?>", {{"x", "1"}}, "a  <b>"},
        {"<?ifexist x?>", {{"x", "1"}}, ""},
        {"<?ifexist x (?var y?)?>", {{"x", "1"}, {"y", "<"}}, "&lt;"},
    });
}

TEST_F(TemplateKeywordsTest, EmptinessTests)
{
    // A missing variable counts as empty here, but a single blank does not.
    check({
        {"<?ifz x (?var y?)?>", {{"x", ""}, {"y", "Y"}}, "Y"},
        {"<?ifz x \\(?var y?\\)?>", {{"x", ""}, {"y", "Y"}}, "(?var y?)"},
        {"<?ifz x yes?>", {}, "yes"},
        {"<?ifz x yes?>", {{"x", " "}}, ""},
        {"<?ifn x yes?>", {{"x", "a"}}, "yes"},
        {"<?ifn x yes?>", {{"x", ""}}, ""},
        {"<?ifn x yes?>", {}, ""},
    });
}

TEST_F(TemplateKeywordsTest, Comparisons)
{
    // Values compare as bytes, not as numbers: "10" is below "9", and "010" differs from "10". A
    // prefix sorts before the longer text. The operand is percent-decoded, so New%20York can hold
    // a blank. With signed bytes 0xC3 would be negative and sort below z.
    check({
        {"<?ifeq count 10 (b)ten(/b)?>", {{"count", "10"}}, "<b>ten</b>"},
        {"<?ifeq count 10 (b)ten(/b)?>", {{"count", "010"}}, ""},
        {"<?iflt n 9 small?>", {{"n", "10"}}, "small"},
        {"<?ifgt n 9 big?>", {{"n", "10"}}, ""},
        {"<?ifeq city New%20York NY?>", {{"city", "New York"}}, "NY"},
        {"<?ifneq n 7 differs?>", {{"n", "007"}}, "differs"},
        {"<?ifle n 9 x?>", {{"n", "9"}}, "x"},
        {"<?ifge n 9 x?>", {{"n", "9"}}, "x"},
        {"<?iflt n 9 x?>", {{"n", "9"}}, ""},
        {"<?ifgt n 9 x?>", {{"n", "9"}}, ""},
        {"<?ifle n abc prefix?>", {{"n", "ab"}}, "prefix"},
        {"<?ifgt n abc longer?>", {{"n", "abcd"}}, "longer"},
        // bytes compare unsigned
        {"<?ifgt n z high?>", {{"n", "\xC3\xA9"}}, "high"},
        {"<?iflt n %C3 low?>", {{"n", "z"}}, "low"},
        {"<?iflt missing a empty?>", {}, "empty"},
        {"<?ifeq missing %?>", {}, ""},
        {"<?ifeq x?>", {{"x", ""}}, ""},
        {"<?ifeq x %2 yes?>", {{"x", "\x02"}}, "yes"},
        {"<?ifeq n 1   (i)one(/i)  two?>", {{"n", "1"}}, "<i>one</i>  two"},
    });
}

TEST_F(TemplateKeywordsTest, RangeTests)
{
    // Values are read as integers up to the first character that does not fit, so "0x1" and "abc"
    // are both 0. The bounds are inclusive and may come in either order. Numbers beyond 32 bits
    // stick at the nearest end: 2147483648 becomes 2147483647 instead of wrapping to a negative
    // number.
    check({
        {"<?ifin n 5 1 ok?>", {{"n", "3"}}, "ok"},
        {"<?ifnotin n 1 5 ok?>", {}, "ok"},
        {"<?ifin n 1 5 ok?>", {}, ""},
        {"<?ifin n 1 5 ok?>", {{"n", "5"}}, "ok"},
        {"<?ifin n 1 5 ok?>", {{"n", "6"}}, ""},
        {"<?ifnotin n 1 5 out?>", {{"n", "6"}}, "out"},
        {"<?ifnotin n 1 5 out?>", {{"n", "1"}}, ""},
        {"<?ifin n -1 1 zero?>", {{"n", "abc"}}, "zero"},
        {"<?ifin n 4 4 four?>", {{"n", " \t+4x"}}, "four"},
        {"<?ifin n 0x1 1 (b)?>", {{"n", "0"}}, "<b>"},
        {"<?ifin n?>", {{"n", "0"}}, ""},
        {"<?ifin n 2147483647 2147483647 max?>", {{"n", "99999999999999999999999"}}, "max"},
        {"<?ifin n -2147483648 -2147483648 min?>", {{"n", "-99999999999"}}, "min"},
        {"<?ifin n 2147483647 2147483647 max?>", {{"n", "2147483648"}}, "max"},
    });
}

TEST_F(TemplateKeywordsTest, ForEach)
{
    const std::string list = R"([{"name":"a"},{"name":"b<"}])";
    // After the list name come the text before the items, the text per item, the text after them,
    // and an optional text for a list that is empty, missing or not an array.
    const std::string ul = "<?foreach list|(ul)|(li)[name](/li)|(/ul)|none?>";
    // In the item text [] is the whole element and [key] a member, both escaped; a missing member
    // gives null. The key runs to the first "]", so [a [a]] looks up "a [a" and leaves one "]".
    // Inserted values are not searched for placeholders again, so the value "[a] [b]" stays.
    check({
        {ul, {{"list", list}}, "<ul><li>a</li><li>b&lt;</li></ul>"},
        {ul, {{"list", "[]"}}, "none"},
        {ul, {}, "none"},
        {"<?foreach list|(ul)|(li)[name](/li)|(/ul)?>", {}, ""},
        {"<?foreach list|(ul)|(li)[name](/li)|(/ul)?>", {{"list", "{\"name\":1}"}}, ""},
        {"<?foreach list|(ul)|(li)[name](/li)|(/ul)|(i)not a list(/i)?>",
         {{"list", "7"}},
         "<i>not a list</i>"},
        {"<?foreach list|a|b|c|?>", {}, ""},
        {"<?foreach list |[|([])|]?>",
         {{"list", R"(["x",1,{"k":2},null,true])"}},
         "[<x><1><{&quot;k&quot;:2}><null><true>]"},
        {"<?foreach list||[k]-[missing];||?>",
         {{"list", R"([{"k":"v"},3,"s"])"}},
         "v-null;null-null;null-null;"},
        {"<?foreach list||[a]||?>", {{"list", R"([{"a":"[a] [b]"}])"}}, "[a] [b]"},
        {"<?foreach list||[a]|?>",
         {{"list", R"([{"a":{"b":[1,"2"]}}])"}},
         "{&quot;b&quot;:[1,&quot;2&quot;]}"},
        {"<?foreach list||\\[a]|?>", {{"list", R"([{"a":"x"}])"}}, "x"},
        {"<?foreach list||[a [a]]|?>", {{"list", R"([{"a [a":"k"}])"}}, "k]"},
        {"<?foreach list||[unclosed|?>", {{"list", "[1,2]"}}, "[unclosed[unclosed"},
        {"<?foreach list||[ ]|?>", {{"list", R"([{" ":"blank"}])"}}, "blank"},
        {"<?foreach  list  |<|[]|>?>", {{"list", "[1]"}}, "<1>"},
        {"<?foreach list|| [] |?>", {{"list", "[1,2]"}}, " 1  2 "},
        {"<?foreach list||(?var [] ?)|?>", {{"list", R"(["a","b"])"}, {"a", "A"}, {"b", "<"}}, "A&lt;"},
    });
    // Three or four bars are required; these cases have two, five and none.
    checkFails({
        {"<?foreach list|a|b?>", {{"list", "[1]"}}, ""},
        {"<?foreach list|a|b|c|d|e?>", {{"list", "[1]"}}, ""},
        {"<?var x?><?foreach list?>", {{"x", "1"}}, ""},
    });
}

} // namespace
