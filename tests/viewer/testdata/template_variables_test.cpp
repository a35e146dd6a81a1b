#include "viewer/testdata/template_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace panelscope;

namespace {

using Names = std::set<std::string>;

TEST(ScanTemplateVariables, Table)
{
    struct Case {
        std::string text;
        Names names;
        bool balanced;
    };
    const Case cases[] = {
        {"<p><?var total?></p>", {"total"}, true},
        {"<?varhtml a?><?textvar b?><?foreach c?><?ifexist d?><?ifnexist e?><?ifeq f 1?><?ifneq g 1?>"
         "<?ifgt h 1?><?ifge i 1?><?iflt j 1?><?ifle k 1?>",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
         true},
        // blanks after the instruction name are skipped; a '?' ends the name
        {"<?var    spaced?>", {"spaced"}, true},
        {"<?var ?>", {}, true},
        // the second word of barcodevar
        {"<?barcodevar qr-m code?>", {"code"}, true},
        {"<?barcodevar  ean13   digits 10 20?>", {"digits"}, true},
        // other instructions give no name; names are case-sensitive instruction words
        {"<?text key?><?VAR x?><?js print(1)?><?include a.html?>", {}, true},
        // name attributes: quoted, unquoted, with blanks before "="
        {"<input type='text' name='amount'>", {"amount"}, true},
        {"<input name=\"pin\" ><input name=bare><select name  =sel>", {"pin", "bare", "sel"}, true},
        // an attribute that is itself an instruction gives its variable, not its text
        {"<input name='<?var fld?>'>", {"fld"}, true},
        {"<input name=\"<?var a?>x<?var b?>\">", {"a", "b"}, true},
        // only inside one tag, and only a whole attribute name
        {"<p> name=outside</p>", {}, true},
        {"<input data-name='x' names='y' fullname='z'>", {}, true},
        {"<a name='a'><b name='b'></b></a>", {"a", "b"}, true},
        // every name once
        {"<?var x?><?var x?><input name='x'>", {"x"}, true},
        // unmatched brackets: reported, the names found kept
        {"<p<?var total?>", {"total"}, false},
        {"<input name='x'>>", {"x"}, false},
        {"", {}, true},
        // an unterminated quote runs to the end
        {"<input name='<?var q?>", {"q"}, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Names names;
        testing::internal::CaptureStderr();
        const bool balanced =
            scan_template_variables(names, cases[i].text.data(), cases[i].text.data() + cases[i].text.size());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(names, cases[i].names) << "case " << i;
        EXPECT_EQ(balanced, cases[i].balanced) << "case " << i;
        EXPECT_EQ(err.find("Unmatched '<'/'>'\n") != std::string::npos, !cases[i].balanced) << "case " << i;
    }
}

TEST(ScanTemplateVariables, ImportKeepsExistingValues)
{
    std::map<std::string, std::string> variables{{"total", "12,50"}, {"other", "o"}};
    import_template_variables(variables, "<form>\n<input\tname=amount>\r\n<p><?var\ttotal?></p></form>");
    EXPECT_EQ(variables,
              (std::map<std::string, std::string>{{"amount", ""}, {"other", "o"}, {"total", "12,50"}}));
}

TEST(ScanTemplateVariables, DeeplyNestedValuesStayBounded)
{
    // values inside values alternate their quotes; the scan neither recurses without end nor
    // goes over the text more than a few times
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += i % 2 ? "<i name='" : "<i name=\"";
    Names names;
    testing::internal::CaptureStderr();
    scan_template_variables(names, text.data(), text.data() + text.size());
    testing::internal::GetCapturedStderr();
    EXPECT_LE(names.size(), 20u);
}

} // namespace
