#include "common/catalog.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::string>;

// Test handlers, registered for the whole program under names no keyword uses.
std::vector<std::string> calls;

// "echo": replaced by its argument.
bool echo(void*, const std::string& args, Values&, std::string& out, std::string&, std::string&,
          const qorhtml::ExtContext*)
{
    calls.push_back("echo:" + args);
    out = args;
    return true;
}

// "again": gives itself back, so every pass has something to replace.
bool again(void*, const std::string& args, Values&, std::string& out, std::string&, std::string&,
           const qorhtml::ExtContext*)
{
    calls.push_back("again");
    out = "x<?again " + args + "?>";
    return true;
}

// "fail": fails with its argument as error text (none when empty).
bool fail(void*, const std::string& args, Values&, std::string&, std::string& err, std::string&,
          const qorhtml::ExtContext*)
{
    calls.push_back("fail:" + args);
    err = args;
    return false;
}

// "warn": succeeds with an error text.
bool warn(void*, const std::string& args, Values&, std::string& out, std::string& err, std::string&,
          const qorhtml::ExtContext*)
{
    calls.push_back("warn");
    out = "w";
    err = args;
    return true;
}

// "exit": sets the exit text and succeeds.
bool exitWith(void*, const std::string& args, Values&, std::string& out, std::string&, std::string& exitText,
              const qorhtml::ExtContext*)
{
    calls.push_back("exit");
    out = "gone";
    exitText = args;
    return true;
}

// "set": assigns "name=value" into the caller's values.
bool setValue(void*, const std::string& args, Values& values, std::string&, std::string&, std::string&,
              const qorhtml::ExtContext*)
{
    const size_t eq = args.find('=');
    values[args.substr(0, eq)] = eq == std::string::npos ? "" : args.substr(eq + 1);
    return true;
}

// "nest": expands the value of its argument as a template of its own (as printing hooks do), with the
// same values and catalog, and gives the result in braces.
bool nest(void* data, const std::string& args, Values& values, std::string& out, std::string& err,
          std::string&, const qorhtml::ExtContext* ctx)
{
    std::string inner = values[args];
    std::string innerErrors, innerExit;
    const bool ok = qorhtml::htmlSubstitute(inner, values, data, innerErrors, innerExit, ctx);
    calls.push_back("nest:" + args + (ok ? "" : " failed"));
    out = "{" + inner + "}";
    err = innerErrors;
    return ok;
}

// "datum": writes the datum it receives.
bool datum(void* data, const std::string&, Values&, std::string& out, std::string&, std::string&,
           const qorhtml::ExtContext*)
{
    out = data ? static_cast<const char*>(data) : "null";
    return true;
}

char kDatum[] = "registered datum";

class HtmlSubstituteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qorhtml::register_script_handler("echo", echo, nullptr);
        qorhtml::register_script_handler("again", again, nullptr);
        qorhtml::register_script_handler("fail", fail, nullptr);
        qorhtml::register_script_handler("warn", warn, nullptr);
        qorhtml::register_script_handler("exit", exitWith, nullptr);
        qorhtml::register_script_handler("set", setValue, nullptr);
        qorhtml::register_script_handler("nest", nest, nullptr);
        qorhtml::register_script_handler("datum", datum, kDatum);
    }
    void SetUp() override { calls.clear(); }

    bool run(std::string& text, Values values = {})
    {
        errors = "stale";
        exitText = "stale";
        return qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, nullptr);
    }

    qorhtml::Catalog catalog;
    std::string errors;
    std::string exitText;
};

struct Case {
    std::string text;
    std::string want;
};

TEST_F(HtmlSubstituteTest, InstructionSyntax)
{
    const std::vector<Case> cases = {
        {"no instructions here", "no instructions here"},
        {"", ""},
        {"<?nope a?><?echo b?>", "<?nope a?>b"},
        {"<?echo?>", "<?echo?>"}, // the name runs on into "?>"
        {"<?echo ?>", ""},
        {"<?echo?> <?echo b?>", "<?echo?> b"}, // the first name "echo?>" is not registered
        {"<?echo a", "<?echo a"},
        {"<?echo a?> <?echo b", "a <?echo b"},
        {"<?echo   a  b \t?>", "a  b"},
        {"<?echo\n\ta\r\n?>", "a"},
        {"<?echo\va?>|<?echo\fb?>", "a|b"},
        {"<?ECHO a?>", "<?ECHO a?>"},
        {"<?echo a <?echo b?> c?>", "a b c"}, // the first "?>" closes; the rest is the next pass's
        {"<?echo ?>?>", "?>"},
        {"a<", "a<"},
        {"<?", "<?"},
        {"<?echo a?", "<?echo a?"},
        {"<<?echo a?"
         "?>>",
         "<a?>"},                         // split: no trigraph
        {"<?<?echo a?>", "<?<?echo a?>"}, // name "<?echo" is not registered
        {"<?>echo a?>", "<?>echo a?>"},
        {"x<?echo <?echo?>", "x<?echo"}, // the second pass sees "<?echo" without "?>"
        {std::string("<?echo a\0b?>", 12), std::string("a\0b", 3)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string text = cases[i].text;
        EXPECT_TRUE(run(text)) << "case " << i;
        EXPECT_EQ(text, cases[i].want) << "case " << i;
        EXPECT_EQ(errors, "") << "case " << i;
        EXPECT_EQ(exitText, "") << "case " << i;
    }
}

TEST_F(HtmlSubstituteTest, OutputIsScannedByTheNextPassOnly)
{
    std::string text = "<?echo <?echo x?>"; // the first "?>" closes: output "<?echo x"
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, "<?echo x");
    EXPECT_EQ(calls, (std::vector<std::string>{"echo:<?echo x"}));

    calls.clear();
    text = "<?varhtml a?>";
    EXPECT_TRUE(run(text, {{"a", "<?echo 1?><?varhtml b?>"}, {"b", "<?echo 2?>"}}));
    EXPECT_EQ(text, "12");
    EXPECT_EQ(calls, (std::vector<std::string>{"echo:1", "echo:2"}));
}

TEST_F(HtmlSubstituteTest, PassLimit)
{
    std::string text = "[<?again ?>]";
    EXPECT_FALSE(run(text));
    EXPECT_EQ(errors, "Script processing exceeded maximum number of passes\n");
    EXPECT_EQ(exitText, "");
    // the text holds the tenth pass
    EXPECT_EQ(text, "[xxxxxxxxxx<?again ?>]");
    EXPECT_EQ(calls.size(), 10u);

    // nine passes that replace are fine
    text = "<?varhtml v1?>";
    Values values;
    for (int i = 1; i < 9; ++i)
        values["v" + std::to_string(i)] = "<?varhtml v" + std::to_string(i + 1) + "?>";
    values["v9"] = "done";
    EXPECT_TRUE(run(text, values));
    EXPECT_EQ(text, "done");
    values["v9"] = "<?varhtml v10?>";
    text = "<?varhtml v1?>";
    EXPECT_FALSE(run(text, values));
    EXPECT_EQ(text, "");
    EXPECT_EQ(errors, "Script processing exceeded maximum number of passes\n");
}

TEST_F(HtmlSubstituteTest, FirstFailureEndsTheCall)
{
    struct FailCase {
        std::string text;
        Values values;
        std::string wantText;
        std::string wantErrors;
        std::vector<std::string> wantCalls;
    };
    const std::vector<FailCase> cases = {
        {"<?echo a?><?fail one?><?fail two?><?echo b?>",
         {},
         "<?echo a?><?fail one?><?fail two?><?echo b?>",
         "one\n",
         {"echo:a", "fail:one"}},
        {"<?fail ?>", {}, "<?fail ?>", "", {"fail:"}},
        // a failure in the second pass keeps the first pass
        {"<?echo a?><?varhtml x?>",
         {{"x", "<?fail late?>"}},
         "a<?fail late?>",
         "late\n",
         {"echo:a", "fail:late"}},
        // the exit text ends the call although the handler succeeded
        {"<?warn w1?><?exit result 3?><?echo no?>",
         {},
         "<?warn w1?><?exit result 3?><?echo no?>",
         "w1\n",
         {"warn", "exit"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        calls.clear();
        std::string text = cases[i].text;
        EXPECT_FALSE(run(text, cases[i].values)) << "case " << i;
        EXPECT_EQ(text, cases[i].wantText) << "case " << i;
        EXPECT_EQ(errors, cases[i].wantErrors) << "case " << i;
        EXPECT_EQ(calls, cases[i].wantCalls) << "case " << i;
    }
    std::string text = "<?exit bye?>";
    EXPECT_FALSE(run(text));
    EXPECT_EQ(exitText, "bye");
    EXPECT_EQ(errors, "");
}

TEST_F(HtmlSubstituteTest, ErrorTextOfASucceedingHandler)
{
    std::string text = "<?warn first?>-<?warn ?>-<?warn second?>";
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, "w-w-w");
    EXPECT_EQ(errors, "first\nsecond\n");
}

TEST_F(HtmlSubstituteTest, HandlersShareTheValues)
{
    Values values{{"a", "old"}};
    std::string text = "<?var a?>,<?set a=new?><?var a?>,<?set b=<?var b?>";
    std::string errors, exitText;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, nullptr));
    EXPECT_EQ(text, "old,new,");
    EXPECT_EQ(values["a"], "new");
    EXPECT_EQ(values["b"], "<?var b");
}

TEST_F(HtmlSubstituteTest, NestedTemplates)
{
    struct NestCase {
        std::string text;
        Values values;
        bool ok;
        std::string want;
        std::string wantErrors;
    };
    const std::vector<NestCase> cases = {
        {"<?nest page?>",
         {{"page", "<?var x?>-<?nest sub?>"}, {"sub", "<?var y?>"}, {"x", "X"}, {"y", "<"}},
         true,
         "{X-{&lt;}}",
         ""},
        // parentheses turn into angle brackets in keyword fragments only, not in raw values
        {"<?nest page?>",
         {{"page", "<?varhtml raw?>"}, {"raw", "(?var x?)"}, {"x", "X"}},
         true,
         "{(?var x?)}",
         ""},
        {"<?nest page?>", {{"page", "<?ifz x (?var y?)?>"}, {"y", "Y"}}, true, "{Y}", ""},
        {"a<?nest page?>",
         {{"page", "<?nest sub?>"}, {"sub", "<?fail inner?>"}},
         false,
         "a<?nest page?>",
         "inner\n\n\n"},
        // each nested call has its own pass allowance
        {"<?nest page?>",
         {{"page", "<?again ?>"}},
         false,
         "<?nest page?>",
         "Script processing exceeded maximum number of passes\n\n"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string text = cases[i].text;
        EXPECT_EQ(run(text, cases[i].values), cases[i].ok) << "case " << i;
        EXPECT_EQ(text, cases[i].want) << "case " << i;
        EXPECT_EQ(errors, cases[i].wantErrors) << "case " << i;
    }
}

TEST_F(HtmlSubstituteTest, RegisteredDatumAndCallerData)
{
    std::string text = "<?datum?>|<?datum ?>";
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, "<?datum?>|registered datum");
}

TEST_F(HtmlSubstituteTest, GrowthIsBounded)
{
    // Each pass doubles the text: without a bound ten passes would make 1024 copies.
    const std::string pad(64 * 1024, 'p');
    Values values{{"x", pad + "<?varhtml x?><?varhtml x?>"}};
    std::string text = "<?varhtml x?>";
    EXPECT_FALSE(run(text, values));
    EXPECT_EQ(errors, "Script processing exceeded maximum text size\n");
    EXPECT_LE(text.size(), qorhtml::kMaxSubstitutionGrowth + 13);

    // Repetitions inside repetitions: 50 rows, each a repetition again.
    std::string list = "[";
    for (int i = 0; i < 50; ++i)
        list += std::string(i ? "," : "") + "\"" + std::string(20, 'r') + "\"";
    list += "]";
    values = {{"list", list}, {"row", "<?foreach list||[](?varhtml row?)(?varhtml row?)|?>"}};
    text = "<?varhtml row?>";
    EXPECT_FALSE(run(text, values));
    EXPECT_EQ(errors, "Script processing exceeded maximum text size\n");

    // One instruction alone may not produce more than the bound either.
    list = "[1";
    for (int i = 1; i < 3000; ++i)
        list += ",1";
    values = {{"list", list + "]"}};
    text = "<?foreach list||" + std::string(2000, 'i') + "[]|?>";
    EXPECT_FALSE(run(text, values));
    EXPECT_EQ(errors, "Script processing exceeded maximum text size\n");
    EXPECT_EQ(text, "<?foreach list||" + std::string(2000, 'i') + "[]|?>");
}

TEST_F(HtmlSubstituteTest, WorkIsBounded)
{
    // A repetition reads its list at every instruction: many instructions over one long value.
    const Values values{{"junk", std::string(1 << 20, ' ')}, {"n", std::string(1 << 20, '1')}};
    std::string repeated;
    for (int i = 0; i < 30; ++i)
        repeated += "<?foreach junk|a|b|c|-?><?ifin n 1 2 x?>";
    std::string text = repeated;
    EXPECT_TRUE(run(text, values)); // 60 MiB read
    EXPECT_EQ(text, std::string(30, '-'));

    text = repeated + repeated;
    EXPECT_FALSE(run(text, values));
    EXPECT_EQ(errors, "Script processing exceeded maximum work\n");
    EXPECT_EQ(text, repeated + repeated);

    // A nested substitution has an allowance of its own, and the outer one goes on after it.
    text = "<?nest page?>" + repeated;
    Values nested = values;
    nested["page"] = repeated.substr(0, repeated.size() / 2);
    EXPECT_TRUE(run(text, nested));
    EXPECT_EQ(text, "{" + std::string(15, '-') + "}" + std::string(30, '-'));
}

// Every row of a repetition is charged, not only the list's parse: N placeholders over N empty
// elements add nothing to the text, yet cost N * N. An ordinary repetition of the same rows passes.
TEST_F(HtmlSubstituteTest, RepetitionRowsAreCharged)
{
    struct Case {
        int elements;
        int placeholders;
        const char* element;
        bool ok;
    };
    const Case cases[] = {
        {2000, 5, "\"\"", true},       // an ordinary list
        {1000, 1000, "1", true},       // a million placeholders filled
        {2000, 2000, "\"\"", true},    // 4 million rows-times-placeholders: within the allowance
        {20000, 20000, "\"\"", false}, // 400 million: past it
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string list = "[";
        for (int k = 0; k < cases[i].elements; ++k)
            list += std::string(k ? "," : "") + cases[i].element;
        list += "]";
        std::string item;
        for (int k = 0; k < cases[i].placeholders; ++k)
            item += "[]";
        const std::string page = "a<?foreach list||" + item + "|?>b";
        std::string text = page;
        Values values{{"list", list}};
        EXPECT_EQ(run(text, values), cases[i].ok) << "case " << i;
        if (cases[i].ok) {
            EXPECT_EQ(text.size(),
                      2 + size_t(cases[i].elements) * cases[i].placeholders * (cases[i].element[0] == '1'))
                << "case " << i;
        } else {
            EXPECT_EQ(errors, "Script processing exceeded maximum work\n") << "case " << i;
            EXPECT_EQ(text, page) << "case " << i;
        }
    }
}

TEST_F(HtmlSubstituteTest, InstructionsPerSubstitutionAreBounded)
{
    // A quarter of a million instructions is far beyond any dialog or receipt.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "<?ifz ?>";
    std::string text = many;
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, "");

    text = many + many;
    EXPECT_FALSE(run(text));
    EXPECT_EQ(errors, "Script processing exceeded maximum work\n");
    EXPECT_EQ(text, many + many);
}

TEST_F(HtmlSubstituteTest, LongTextsWithoutSpaces)
{
    // Names that run on to the end of the text are read once per pass, not once per instruction.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "<?echo?>";
    const std::string original = text;
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, original);

    text.clear();
    for (int i = 0; i < 20000; ++i)
        text += "<?echo a?>";
    EXPECT_TRUE(run(text));
    EXPECT_EQ(text, std::string(20000, 'a'));
}

} // namespace
