#include "../ask_recorder.h"
#include "common/catalog.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "viewer/testdata/dat_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;
using Returns = std::map<int, std::string>;

// "%p" in an expected alert stands for the file's path.
std::vector<std::string> withPath(std::vector<std::string> lines, const std::string& path)
{
    for (std::string& line : lines)
        for (size_t at = line.find("%p"); at != std::string::npos; at = line.find("%p"))
            line.replace(at, 2, path);
    return lines;
}

// What read_dat_file fills, starting from values it must replace.
struct DatOutputs {
    Returns returns{{42, "old"}};
    Values values{{"old", "x"}};
    std::string text = "old";
    std::vector<MenuEntry> menu{{"old", 1, 0}};
    int selected = 99;
    qorhtml::Catalog catalog;

    void read(const std::string& path, Ask& ask)
    {
        read_dat_file(path.c_str(), returns, values, text, menu, &selected, catalog, ask);
    }
};

std::string menuText(const std::vector<MenuEntry>& menu)
{
    std::string out;
    for (const MenuEntry& e : menu)
        out += std::to_string(e.value) + "[" + e.text + "]" + std::to_string(e.options) + ";";
    return out;
}

TEST(ReadDatFile, Table)
{
    struct Case {
        std::string file;
        Returns returns;
        Values values;
        std::string text;
        std::string menu; // value[text]options; ...
        int selected;     // the value after reading, starting from 99
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        // a bad return key empties the whole return map; the other sections are still read
        {"[return]\n1=a.html\n1a=b.html\n2=c.html\n[value]\nx=1\n[text]\ntemplate=T\n[template_menu]\n1="
         "One\n",
         {},
         {{"x", "1"}},
         "T",
         "1[One]0;",
         99,
         {"An error occurred while reading %p [return] section!"}},
        // keys in byte order: "05" before "5", the later wins; signs are part of a number
        {"[return]\n5=five.html\n05=oh-five.html\n-3=minus.html\n+7=plus.html\n",
         {{5, "five.html"}, {-3, "minus.html"}, {7, "plus.html"}},
         {},
         "",
         "",
         99,
         {}},
        // a number beyond int is no return code
        {"[return]\n1=a.html\n2147483648=b.html\n",
         {},
         {},
         "",
         "",
         99,
         {"An error occurred while reading %p [return] section!"}},
        {"[return]\n-2147483648=min.html\n2147483647=max.html\n",
         {{-2147483647 - 1, "min.html"}, {2147483647, "max.html"}},
         {},
         "",
         "",
         99,
         {}},
        // menu texts are not trimmed; "=Hello" is value 0
        {"[template_menu]\n1 = Hello\n=Hello\n", {}, {}, "", "1[ Hello]0;0[Hello]0;", 99, {}},
        // an option that is not a number alerts and reads as 0
        {"[template_menu]\n3=Three\n3_opt=x\n4=Four\n4_opt=1\n",
         {},
         {},
         "",
         "3[Three]0;4[Four]1;",
         99,
         {"Invalid option for menu entry 3"}},
        // an unmatched "selected" alerts and is stored
        {"[template_menu]\n1=One\nselected=7\n",
         {},
         {},
         "",
         "1[One]0;",
         7,
         {"Menu entry 7 cannot be selected\n"}},
        {"[template_menu]\n1=One\n2=Two\nselected=2\n", {}, {}, "", "1[One]0;2[Two]0;", 2, {}},
        // without "selected" the old value stays
        {"[template_menu]\n1=One\n", {}, {}, "", "1[One]0;", 99, {}},
        // keys with other characters are no entries; entries keep their line order
        {"[template_menu]\n9=Nine\nx1=No\n1=One\n-2=Minus\n",
         {},
         {},
         "",
         "9[Nine]0;1[One]0;-2[Minus]0;",
         99,
         {}},
        // a menu key or option beyond int is malformed: the line is skipped, the option 0
        {"[template_menu]\n99999999999=Big\n1=One\n1_opt=99999999999\n",
         {},
         {},
         "",
         "1[One]0;",
         99,
         {"Invalid option for menu entry 1"}},
        {"[template_menu]\n1=One\nselected=99999999999\n",
         {},
         {},
         "",
         "1[One]0;",
         99,
         {"Menu entry 99999999999 cannot be selected\n"}},
        // values lose their escapes; the brackets convention is left to the merge
        {"[value]\na=line1\\nline2\nb=back\\\\slash\nc=tab\\there\nd=(<(1)>)\ne=\\040x\\040\n",
         {},
         {{"a", "line1\nline2"}, {"b", "back\\slash"}, {"c", "tab\there"}, {"d", "(<(1)>)"}, {"e", " x "}},
         "",
         "",
         99,
         {}},
        // the text template exactly as stored: escapes stay
        {"[text]\ntemplate=a\\nb\n", {}, {}, "a\\nb", "", 99, {}},
        // a syntax error stops everything
        {"[value]\nx=1\nnot a key line\n", {}, {}, "", "", 99, {"%p: Syntax error in line 3"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::TempDir dir;
        const std::string path = dir.write("dlg.dat", c.file);
        qortest::AskRecorder ask;
        DatOutputs out;
        out.read(path, ask);
        EXPECT_EQ(out.returns, c.returns) << "case " << i;
        EXPECT_EQ(out.values, c.values) << "case " << i;
        EXPECT_EQ(out.text, c.text) << "case " << i;
        EXPECT_EQ(menuText(out.menu), c.menu) << "case " << i;
        EXPECT_EQ(out.selected, c.selected) << "case " << i;
        EXPECT_EQ(ask.alerts(), withPath(c.alerts, path)) << "case " << i;
    }
}

TEST(ReadDatFile, MissingFileEmptiesEverythingSilently)
{
    qortest::TempDir dir;
    qortest::AskRecorder ask;
    DatOutputs out;
    ASSERT_TRUE(out.catalog.load(dir.write("a.ctlg", "k=v\n")));
    out.read(dir.path() + "/none.dat", ask);
    EXPECT_TRUE(out.returns.empty() && out.values.empty() && out.text.empty() && out.menu.empty());
    EXPECT_EQ(out.selected, 99);
    EXPECT_EQ(out.catalog.data(), nullptr);
    EXPECT_TRUE(ask.shown.empty());
}

TEST(ReadDatFile, CatalogBesideTheFile)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt"); // the catalog logs what it cannot load
    dir.write("dlg/texts/de.ctlg", "hello=Hallo\n");
    const std::string good = dir.write("dlg/a.dat", "[catalog]\nfile=texts/de.ctlg\n");
    const std::string bad = dir.write("dlg/b.dat", "[catalog]\nfile=missing.ctlg\n[value]\nx=1\n");
    DatOutputs out;
    qortest::AskRecorder ask;
    out.read(good, ask);
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_EQ(out.catalog.get2("hello", "-"), "Hallo");

    out.read(bad, ask);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"An error occurred while reading " + bad +
                                                     " [catalog] section:\nCatalog file " + dir.path() +
                                                     "/dlg/missing.ctlg couldn't be loaded!"});
    EXPECT_EQ(out.catalog.data(), nullptr); // released at the start, not loaded again
    EXPECT_EQ(out.values, (Values{{"x", "1"}}));
}

TEST(TestDataPath, CutsAtTheLastDotOfTheWholePath)
{
    struct Case {
        std::string dialog;
        std::string want;
    };
    const Case cases[] = {
        {"/d/menu.html", "/d/menu.dat"},
        {"/d/dlg.old/page", "/d/dlg.dat"}, // the '.' of a directory counts
        {"/d/page", ""},
        {"menu.HTML", "menu.dat"},
        {"a.b.c", "a.b.dat"},
        {"", ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(test_data_path(cases[i].dialog), cases[i].want) << "case " << i;
}

TEST(MergeTestValues, BracketsAndPriority)
{
    EXPECT_EQ(decode_value_brackets("(<(1)>)"), "[1]");
    EXPECT_EQ(decode_value_brackets("a(<(b(<(c)>)d)>)"), "a[b[c]d]");
    EXPECT_EQ(decode_value_brackets("(<)>("), "(<)>(");

    const Values test{{"both", "(<(dat)>)"}, {"new", "n"}};
    Values region{{"both", "mine"}, {"keep", "k"}};
    merge_test_values(region, test, true);
    EXPECT_EQ(region, (Values{{"both", "[dat]"}, {"keep", "k"}, {"new", "n"}}));

    region = {{"both", "mine"}, {"keep", "k"}};
    merge_test_values(region, test, false);
    EXPECT_EQ(region, (Values{{"both", "mine"}, {"keep", "k"}, {"new", "n"}}));
}

} // namespace
