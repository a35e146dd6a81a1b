#include "common/base/log.h"
#include "common/catalog.h"
#include "script/jsproc.h"
#include "script_spy.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using qortest::JsOutputInTemplates;
using qortest::scriptRuns;
using qortest::scriptsRunBy;
using qortest::Values;

TEST(JsOutput, PrintedTextThatCouldOpenAScriptIsDefused)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"", ""},
        {"plain <b>html</b>", "plain <b>html</b>"},
        {"<?js x?>", "&lt;?js x?>"},
        {"a<?js x?>b<?js\ny?>", "a&lt;?js x?>b&lt;?js\ny?>"},
        {"<?jsx", "&lt;?jsx"},
        {"<<?js?js", "<&lt;?js?js"},
        // Instructions of other keywords stay usable.
        {"<?var x?>", "<?var x?>"},
        {"<?ifz a (?var x?)?>", "<?ifz a (?var x?)?>"},
        {"<?ifz a (b)bold(/b)?>", "<?ifz a (b)bold(/b)?>"},
        {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>"},
        {"Continue? Yes", "Continue? Yes"},
        {"a.html?x=1&y=2", "a.html?x=1&y=2"},
        // Fragment escapes turn "(" into "<" in a later pass.
        {"<?ifz a (?js x?)?>", "<?ifz a (&#63;js x?)?>"},
        {"<?ifz a (\\?js x?)?>", "<?ifz a (\\&#63;js x?)?>"},
        {"<?ifz a (?j\\s x?)?>", "<?ifz a (&#63;j\\s x?)?>"},
        {"<?ifz a \\(?js x?\\)?>", "<?ifz a \\(&#63;js x?\\)?>"},
        {"<?text k (?js x?)?>", "<?text k (&#63;js x?)?>"},
        {"<?foreach L |(?j|s x?)||?>", "<?foreach L |(&#63;j|s x?)||?>"},
        // Names completed by what follows a cut argument or an instruction.
        {"<?ifz a (?j ?><?var S?> x?>", "<?ifz a (&#63;j ?><?var S?> x?>"},
        {"<?ifz a (?\?>js x?>", "<?ifz a (&#63;?>js x?>"},
        {"<?ifz a <?>?js x?>", "<?ifz a <?>&#63;js x?>"},
        {"<?ifz a (?(?var J?)s x?)?>", "<?ifz a (&#63;(?var J?)s x?)?>"},
        // The edges join the template around the instruction.
        {"?js x", "&#63;js x"},
        {"<?ifz a (?", "<?ifz a (&#63;"},
        {"<?ifn S <?ifz E (?>?", "<?ifn S <?ifz E (?>&#63;"},
        {"<?", "<&#63;"},
        {"<?J", "<&#63;J"},
        // Any case of the name, as the literal form.
        {"<?JS x?><?Js y?>", "&lt;?JS x?>&lt;?Js y?>"},
        {"<?ifz a (?jS x?)?>", "<?ifz a (&#63;jS x?)?>"},
        // Ordinary question marks stay: in text, after a blank, at the end, in URLs and lists.
        {"Voulez-vous continuer ?", "Voulez-vous continuer ?"},
        {"Really ?", "Really ?"},
        {"?", "?"},
        {"(?) ? Oui ? Non ?", "(?) ? Oui ? Non ?"},
        {"a.html?js=1", "a.html?js=1"},
        {"Montant ? <b>12,00</b>", "Montant ? <b>12,00</b>"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string text = cases[i].in;
        js::neutralizeOutput(text);
        EXPECT_EQ(text, cases[i].want) << "case " << i;
    }
}

TEST(JsOutput, LongOutputsTakeLinearTime)
{
    // Shapes that would make a search from the start, or a scan back over backslashes, quadratic:
    // over four megabytes that is 10^12 steps and more, far past the test's time-out, where the
    // linear rules take a moment. The 32-bit build runs under an emulator, ten times slower: one
    // megabyte there is still 10^11 steps for a quadratic rule.
    const size_t length = sizeof(void*) >= 8 ? size_t(4) << 20 : size_t(1) << 20;
    const std::string shapes[] = {"<?js ", "?", "\\", "(?", "?>?"};
    for (size_t i = 0; i < std::size(shapes); ++i) {
        std::string text;
        while (text.size() < length)
            text += shapes[i];
        std::string copy = text;
        js::neutralizeOutput(copy);
        EXPECT_GE(copy.size(), text.size()) << "case " << i;
        js::neutralizeValue(text);
    }
}

TEST(JsOutput, ValuesAScriptWroteAreDefused)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        // data comes back byte for byte, except a literal "<?js" in any case
        {"plain", "plain"},
        {"Continue?", "Continue?"},
        {"Voulez-vous continuer ?", "Voulez-vous continuer ?"},
        {"<?js x?>", "&lt;?js x?>"},
        {"a<?JS x?>b<?jS", "a&lt;?JS x?>b&lt;?jS"},
        {"<?var x?>", "<?var x?>"},
        {"(?js x?)", "(?js x?)"},
        {"[{\"q\":\"?js x\"}]", "[{\"q\":\"?js x\"}]"},
        {"[{\"q\":\"\\u003fjs x\"}]", "[{\"q\":\"\\u003fjs x\"}]"},
        {"?", "?"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string text = cases[i].in;
        js::neutralizeValue(text);
        EXPECT_EQ(text, cases[i].want) << "case " << i;
    }
}

// Through a real run: the values a script writes are data, and the dialog shows them as written.
TEST(JsOutput, ScriptDataKeepsItsQuestionMarks)
{
    struct Case {
        const char* code;
        const char* key;    // the value to look at afterwards
        const char* value;  // its text
        const char* dialog; // a template showing it
        const char* shown;  // what that template gives
        const char* out;    // the printed output
    };
    const Case cases[] = {
        {"ARGV.msg = 'Voulez-vous continuer ?'", "msg", "Voulez-vous continuer ?", "<p><?var msg?></p>",
         "<p>Voulez-vous continuer ?</p>", ""},
        {"ARGV.msg = 'Continuer ?'; print('Voulez-vous continuer ?')", "msg", "Continuer ?",
         "<?varhtml msg?>", "Continuer ?", "Voulez-vous continuer ?"},
        {"ARGV.list = JSON.stringify([{q: 'Oui ?'}, {q: '?js'}])", "list",
         "[{\"q\":\"Oui ?\"},{\"q\":\"?js\"}]", "<?foreach list|(ul)|(li)[q](/li)|(/ul)?>",
         "<ul><li>Oui ?</li><li>?js</li></ul>", ""},
        {"ARGV.url = 'next.html?js=1&a=b'", "url", "next.html?js=1&a=b", "<?var url?>",
         "next.html?js=1&amp;a=b", ""},
        // a literal script opener in any case is the one change
        {"ARGV.msg = '<?js x?>'; print('<?JS y?>')", "msg", "&lt;?js x?>", "<?varhtml msg?>", "&lt;?js x?>",
         "&lt;?JS y?>"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Values props;
        std::string out, err, exitText;
        EXPECT_TRUE(js::processScript(nullptr, cases[i].code, props, out, err, exitText, nullptr))
            << "case " << i;
        EXPECT_EQ(out, cases[i].out) << "case " << i;
        EXPECT_EQ(props[cases[i].key], cases[i].value) << "case " << i;
        std::string text = cases[i].dialog;
        std::string errors;
        qorhtml::Catalog catalog;
        EXPECT_TRUE(qorhtml::htmlSubstitute(text, props, &catalog, errors, exitText, nullptr))
            << "case " << i;
        EXPECT_EQ(text, cases[i].shown) << "case " << i;
    }
}

TEST_F(JsOutputInTemplates, KnownRoutesOpenNoScript)
{
    const char* const attacks[] = {
        "<?js x?>",
        "(?js x?)",
        "<?ifz E (?js x?)?>",
        "<?ifz E (\\?js x?)?>",
        "<?ifz E (?j\\s x?)?>",
        "<?ifn S <?ifz E \\(?js x?\\)?>?>",
        "<?ifz E (?ifz E \\(\\?js x?\\)?)?>",
        "<?text k (?js x?)?>",
        "<?textvar k (?js x?)?>",
        "<?foreach L |(?j|s x?)||?>",
        "<?foreach L |(?|[j][q]?)|?>",
        "<?ifz E (?j ?><?var S?> x?>",
        "<?ifz E (?j ?><?varhtml S?> x?>",
        "<?ifz E (?\?>js x?>",
        "<?ifz E <?>?js x?>",
        "<?ifz E (?(?var J?)s x?)?>",
        "<?varhtml W?>",
        "<?varhtml X?>",
        "<?ifz E (<?var E?>?js x?)?>",
    };
    for (size_t i = 0; i < std::size(attacks); ++i)
        EXPECT_EQ(scriptsRunBy(attacks[i]), 1) << "case " << i << ": " << attacks[i];
    // The same pieces written by the template itself do open a script: the check is real.
    scriptRuns = 0;
    std::string text = "<?ifz E (?js x?)?>";
    Values values{{"E", ""}};
    std::string errors, exitText;
    qorhtml::Catalog catalog;
    qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, nullptr);
    EXPECT_EQ(scriptRuns, 1);
}

} // namespace
