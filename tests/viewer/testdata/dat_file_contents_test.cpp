/*
 * Checks how a DatFileContents goes to a test-data file and comes back. sample() supplies contents
 * full of awkward characters; write_dat_file turns them into sections, and the result is compared
 * as raw text, through open_dat_file and through read_dat_file, which yields numbers where the
 * other keeps texts. The remaining tests cover contents that must be refused, paths that cannot be
 * written and files that cannot be opened. Each test works in its own temporary directory, and an
 * AskRecorder collects the alerts that would otherwise need a user.
 */
#include "../ask_recorder.h"
#include "common/catalog.h"
#include "support/test_support.h"
#include "viewer/testdata/dat_file.h"
#include "viewer/testdata/dat_file_contents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;

// Flattens the rows in their order, so one string comparison covers order, blanks and missing
// options: {"1", "One", ""} gives "1[One];".
std::string rowsText(const std::vector<MenuRow>& rows)
{
    std::string out;
    for (const MenuRow& r : rows)
        out += r.value + "[" + r.text + "]" + r.options + ";";
    return out;
}

DatFileContents sample()
{
    DatFileContents c;
    c.catalog = "de.ctlg";
    // Between them the values need every kind of escape the expected file shows: line breaks,
    // backslashes, both quotes and blanks at either end. The comma and the (<( )>) brackets must
    // pass through unchanged.
    c.variables = {{"amount", "12,50"},       {"multi", "line1\nline2\r\n"},
                   {"path", "C:\\dir\\file"}, {"quote", "say \"hi\" 'there'"},
                   {"blanks", "  padded  "},  {"only", "   "},
                   {"bracket", "(<(1)>)"}};
    c.returns = {{"0", "ok.html"}, {"-1", "cancel.html"}, {"12", "next.html"}};
    c.text = "first line\nsecond line\r\n  ";
    // The rows are out of numeric order on purpose, since the file must keep the order of the
    // menu. " Three" has a blank that must survive, and "Two=2" shows that only the first '=' of a
    // line separates key and text.
    c.menu = {{"3", " Three", "1"}, {"1", "One", ""}, {"2", "Two=2", "5"}};
    c.selected = "1";
    return c;
}

TEST(DatFileContents, WrittenInSectionOrderWithEachOptionAfterItsEntry)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/dlg.dat";
    qortest::AskRecorder ask;
    ASSERT_TRUE(write_dat_file(path, sample(), ask));
    EXPECT_TRUE(ask.shown.empty());
    // Return codes come in byte order, where '-' precedes the digits; menu rows keep their own
    // order. In the text template the inner line break becomes one blank and the trailing breaks
    // and blanks go. Blanks at the ends of a value become \040, the octal code of a space, while
    // inner ones stay plain. Row 1 has no options and so no 1_opt line.
    EXPECT_EQ(qortest::readFile(path),
              "[catalog]\nfile=de.ctlg\n\n"
              "[return]\n-1=cancel.html\n0=ok.html\n12=next.html\n\n"
              "[template_menu]\n3= Three\n3_opt=1\n1=One\n2=Two=2\n2_opt=5\nselected=1\n\n"
              "[text]\ntemplate=first line second line\n\n"
              "[value]\namount=12,50\nblanks=\\040\\040padded\\040\\040\n"
              "bracket=(<(1)>)\nmulti=line1\\nline2\\r\\n\nonly=\\040\\040\\040\n"
              "path=C:\\\\dir\\\\file\nquote=say \\\"hi\\\" \\'there\\'\n\n");
}

TEST(DatFileContents, WriteThenReadBack)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/dlg.dat";
    qortest::AskRecorder ask;
    const DatFileContents written = sample();
    ASSERT_TRUE(write_dat_file(path, written, ask));

    // the editor's own reading gives every field back; the text template lost its line breaks
    DatFileContents read;
    ASSERT_TRUE(open_dat_file(path, read, ask));
    EXPECT_EQ(read.catalog, written.catalog);
    EXPECT_EQ(read.variables, written.variables);
    EXPECT_EQ(read.returns, written.returns);
    EXPECT_EQ(read.text, "first line second line");
    EXPECT_EQ(rowsText(read.menu), "3[ Three]1;1[One];2[Two=2]5;");
    EXPECT_EQ(read.selected, "1");

    // the viewer's reader takes the same file
    std::map<int, std::string> returns;
    Values values;
    std::string text;
    std::vector<MenuEntry> menu;
    // No menu row has this value, so the 1 expected below can only come from the file.
    int selected = -1000;
    qorhtml::Catalog catalog;
    // read_dat_file loads the catalog from beside the dat file and alerts if it cannot. Writing
    // and open_dat_file have already run without it: they handle just its name, and the check that
    // nothing was shown covers them too, as ask is shared.
    dir.write("de.ctlg", "k=v\n");
    read_dat_file(path.c_str(), returns, values, text, menu, &selected, catalog, ask);
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_EQ(values, written.variables);
    // The codes are ints here, while the editor's fields keep them as text.
    EXPECT_EQ(returns, (std::map<int, std::string>{{-1, "cancel.html"}, {0, "ok.html"}, {12, "next.html"}}));
    EXPECT_EQ(selected, 1);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, " Three");
    EXPECT_EQ(menu[0].options, 1);
    // Row 1 was written without an options line, which this reader reports as 0.
    EXPECT_EQ(menu[1].options, 0);
    EXPECT_EQ(menu[2].options, 5);
    EXPECT_NE(catalog.data(), nullptr);
}

// The menu table strips leading zeros of an options text that is no number ("0\t1" gives "\t1");
// the file holds it trimmed, as it reads back, and a blank-only one not at all.
TEST(DatFileContents, AnOptionsTextIsWrittenAsItReadsBack)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/dlg.dat";
    qortest::AskRecorder ask;
    DatFileContents written;
    written.menu = {{"1", "One", "\t1 "}, {"2", "Two", "\t"}};
    ASSERT_TRUE(write_dat_file(path, written, ask));
    EXPECT_EQ(qortest::readFile(path), "[template_menu]\n1=One\n1_opt=1\n2=Two\n\n");
    DatFileContents read;
    ASSERT_TRUE(open_dat_file(path, read, ask));
    EXPECT_EQ(rowsText(read.menu), "1[One]1;2[Two];");
}

TEST(DatFileContents, EmptyFieldsWriteNoSections)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/dlg.dat";
    qortest::AskRecorder ask;
    DatFileContents c;
    c.text = "\n\r  ";
    // A row without a value has no key to be stored under, so its text and options are dropped
    // without an alert.
    c.menu = {{"", "no value", "1"}};
    ASSERT_TRUE(write_dat_file(path, c, ask));
    EXPECT_EQ(qortest::readFile(path), "");
}

TEST(DatFileContents, WhatTheFormatCannotHoldIsRefusedWhole)
{
    qortest::TempDir dir;
    // The earlier contents must survive each refusal, so the entries have to be checked before the
    // file is replaced.
    const std::string path = dir.write("dlg.dat", "[value]\nold=1\n");
    struct Case {
        DatFileContents contents;
        std::string alert;
    };
    DatFileContents eq;
    // Written as it is, "a=b=1" would read back as the name "a" with the value "b=1". The valid
    // "x" is not saved either.
    eq.variables = {{"a=b", "1"}, {"x", "2"}};
    DatFileContents section;
    // A line starting with '[' would look like a section header.
    section.variables = {{"[x", "1"}};
    DatFileContents url;
    // The line break is in the url, but the alert names the entry by its key, '1'.
    url.returns = {{"1", "a\nb.html"}};
    DatFileContents blank;
    // A blank at the edge is refused in a name, though a value may have one, written as \040.
    blank.variables = {{" x", "1"}};
    const Case cases[] = {
        {eq, "Failed to write " + path + "\n'a=b' cannot be stored in a test-data file"},
        {section, "Failed to write " + path + "\n'[x' cannot be stored in a test-data file"},
        {url, "Failed to write " + path + "\n'1' cannot be stored in a test-data file"},
        {blank, "Failed to write " + path + "\n' x' cannot be stored in a test-data file"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        qortest::AskRecorder ask;
        EXPECT_FALSE(write_dat_file(path, cases[i].contents, ask)) << "case " << i;
        EXPECT_EQ(ask.alerts(), std::vector<std::string>{cases[i].alert}) << "case " << i;
        EXPECT_EQ(qortest::readFile(path), "[value]\nold=1\n") << "case " << i;
    }
}

TEST(DatFileContents, FailedWriteAlerts)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/no/such/dir/dlg.dat";
    qortest::AskRecorder ask;
    EXPECT_FALSE(write_dat_file(path, sample(), ask));
    // No entry is at fault here, so nothing follows the line break.
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to write " + path + "\n"});
}

TEST(DatFileContents, OpenRoutine)
{
    // When ok is false, only the alert and the untouched catalog are compared; the other expected
    // fields are ignored. "%p" in an alert stands for the file's path.
    struct Case {
        std::string file;
        bool ok;
        std::string menu;
        Values returns;
        Values variables;
        std::string selected;
        std::string alert;
    };
    const Case cases[] = {
        // return keys are not checked; options shown as written, empty when missing
        {"[return]\n1a=x.html\n[template_menu]\n1 = Hello\n=Zero\n3=Three\n3_opt=x\nabc=skip\n",
         true,
         "1[ Hello];[Zero];3[Three]x;",
         {{"1a", "x.html"}},
         {},
         "",
         ""},
        // escapes decoded, brackets shown as written
        {"[value]\nv=(<(1)>)\\n\n[template_menu]\nselected=7\n", true, "", {}, {{"v", "(<(1)>)\n"}}, "7", ""},
        {"[value]\nbad line\n", false, "", {}, {}, "", "%p: Syntax error in line 2"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        qortest::TempDir dir;
        const std::string path = dir.write("x.dat", c.file);
        qortest::AskRecorder ask;
        DatFileContents read;
        // A marker that a failed open must leave alone; the successful cases do not check it.
        read.catalog = "kept";
        EXPECT_EQ(open_dat_file(path, read, ask), c.ok) << "case " << i;
        if (!c.ok) {
            std::string alert = c.alert;
            // The path is known only once the directory exists. A failing case must have "%p" in
            // its alert, because replace throws when find returns npos.
            alert.replace(alert.find("%p"), 2, path);
            EXPECT_EQ(ask.alerts(), std::vector<std::string>{alert}) << "case " << i;
            EXPECT_EQ(read.catalog, "kept") << "case " << i;
            continue;
        }
        EXPECT_TRUE(ask.shown.empty()) << "case " << i;
        EXPECT_EQ(rowsText(read.menu), c.menu) << "case " << i;
        EXPECT_EQ(read.returns, c.returns) << "case " << i;
        EXPECT_EQ(read.variables, c.variables) << "case " << i;
        EXPECT_EQ(read.selected, c.selected) << "case " << i;
    }
    qortest::TempDir dir;
    qortest::AskRecorder ask;
    DatFileContents read;
    // A missing file is an error for the editor, whereas read_dat_file empties its outputs and
    // shows nothing.
    EXPECT_FALSE(open_dat_file(dir.path() + "/none.dat", read, ask));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Cannot open file " + dir.path() + "/none.dat"});
}

} // namespace
