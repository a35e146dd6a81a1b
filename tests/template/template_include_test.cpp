/*
 * Checks which files an include directive may read and what the text and error line hold
 * afterwards. The fixture builds a folder tree with links, a pipe and awkward contents before each
 * test, and run() passes a template to htmlSubstitute with the fixture's catalog and error
 * strings. Tests that need a configuration folder put it in a HookRecord behind a hook table,
 * which also shows the hooks called. One errors_ string serves several runs, so the exact
 * comparisons rely on each substitution starting it afresh.
 */
#include "common/catalog.h"
#include "recording_context.h"
#include "template/html_substitute.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::string>;

// A configuration folder "conf" beside a file outside it, in a fresh temporary folder.
class TemplateIncludeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = dir_.path();
        conf_ = root_ + "/conf";
        dir_.write("secret.html", "SECRET");
        dir_.write("conf/header.html", "<h1><?var title?></h1>");
        dir_.write("conf/sub/row.html", "<?ifeq n 1 (b)one(/b)?>");
        // The inner name is looked up from conf, not from conf/sub where this file lies; from here
        // it would mean conf/sub/sub/row.html.
        dir_.write("conf/sub/nested.html", "[<?include sub/row.html?>]");
        dir_.write("conf/self.html", "<?include self.html?>");
        // The length is given because the text holds a NUL byte: a plain literal would end after
        // the "a" and lose the other five bytes.
        dir_.write("conf/binary.bin", std::string("a\0b\r\n\xff", 6));
        dir_.write("conf/empty.html", "");
        big_.clear();
        for (int i = 0; big_.size() < 3 * 4096 + 17; ++i)
            big_ += "line " + std::to_string(i) + "\n";
        dir_.write("conf/big.txt", big_);
        dir_.write("conf/exact.txt", std::string(8192, 'e'));
        // Opening a pipe for reading normally blocks until a writer comes, and none comes here, so
        // code that simply opened it would hang the test.
        ASSERT_EQ(::mkfifo((conf_ + "/fifo").c_str(), 0600), 0);
        // This path begins with the same letters as conf, so a bare prefix comparison would take
        // it for a file inside.
        dir_.write("conf2/other.html", "OTHER");
        // links inside the folder, to its own files, and links that lead out of it
        ASSERT_EQ(::symlink("header.html", (conf_ + "/inner-link.html").c_str()), 0);
        ASSERT_EQ(::symlink("sub", (conf_ + "/sub-link").c_str()), 0);
        // A relative link target is resolved from the link's own folder, here conf, so this one
        // leads to root_/secret.html.
        ASSERT_EQ(::symlink("../secret.html", (conf_ + "/secret-link.html").c_str()), 0);
        ASSERT_EQ(::symlink((root_ + "/secret.html").c_str(), (conf_ + "/absolute-link.html").c_str()), 0);
        ASSERT_EQ(::symlink("..", (conf_ + "/up").c_str()), 0);
        ASSERT_EQ(::symlink("../conf2", (conf_ + "/conf2-link").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere.html", (conf_ + "/dangling.html").c_str()), 0);
        ASSERT_EQ(::symlink("loop.html", (conf_ + "/loop.html").c_str()), 0);
        ASSERT_EQ(::symlink("fifo", (conf_ + "/fifo-link").c_str()), 0);
    }

    bool run(std::string& text, const qorhtml::ExtContext* ctx, Values values = {})
    {
        return qorhtml::htmlSubstitute(text, values, &catalog_, errors_, exitText_, ctx);
    }

    qortest::TempDir dir_;
    std::string root_;
    std::string conf_;
    std::string big_;
    qorhtml::Catalog catalog_;
    std::string errors_;
    std::string exitText_;
};

TEST_F(TemplateIncludeTest, ReadsBelowTheConfigurationDirectory)
{
    qortest::HookRecord record;
    record.configDir = conf_;
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    struct Case {
        std::string text;
        Values values;
        std::string want;
    };
    // Included text is expanded in turn: nested.html brings in row.html, whose directive then
    // compares n with 1. With n as 2 that directive leaves nothing. Backslashes separate parts as
    // slashes do. The binary case's length of 8 is the six file bytes plus two parentheses.
    const std::vector<Case> cases = {
        {"<?include header.html?>", {{"title", "A&B"}}, "<h1>A&amp;B</h1>"},
        {"<?include sub/nested.html?>", {{"n", "1"}}, "[<b>one</b>]"},
        {"<?include ./sub//row.html?>", {{"n", "2"}}, ""},
        {"<?include sub\\row.html?>", {{"n", "1"}}, "<b>one</b>"},
        {"(<?include binary.bin?>)", {}, std::string("(a\0b\r\n\xff)", 8)},
        {"(<?include empty.html?>)", {}, "()"},
        {"<?include big.txt?>", {}, big_},
        {"<?include exact.txt?>", {}, std::string(8192, 'e')},
        {"<?include header.html?><?include header.html?>", {{"title", "t"}}, "<h1>t</h1><h1>t</h1>"},
        // ".." parts that stay inside once the name is normalised, and absolute names inside
        {"<?include sub/../header.html?>", {{"title", "t"}}, "<h1>t</h1>"},
        {"<?include sub/../sub/row.html?>", {{"n", "1"}}, "<b>one</b>"},
        {"<?include ../conf/header.html?>", {{"title", "t"}}, "<h1>t</h1>"},
        {"<?include sub\\..\\header.html?>", {{"title", "t"}}, "<h1>t</h1>"},
        {"<?include " + conf_ + "/header.html?>", {{"title", "t"}}, "<h1>t</h1>"},
        {"<?include " + conf_ + "/sub/../sub/row.html?>", {{"n", "1"}}, "<b>one</b>"},
        // links that stay inside the folder
        {"<?include inner-link.html?>", {{"title", "t"}}, "<h1>t</h1>"},
        {"<?include sub-link/row.html?>", {{"n", "1"}}, "<b>one</b>"},
        // out through a link and back in: the file itself is inside
        {"<?include up/conf/header.html?>", {{"title", "t"}}, "<h1>t</h1>"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        record.calls.clear();
        std::string text = cases[i].text;
        EXPECT_TRUE(run(text, &ctx, cases[i].values)) << "case " << i << ": " << errors_;
        EXPECT_EQ(text, cases[i].want) << "case " << i;
        EXPECT_EQ(errors_, "") << "case " << i;
        // The number of calls is left open, as a nested include may ask for the folder again, but
        // no other hook may be consulted.
        for (const std::string& call : record.calls)
            EXPECT_EQ(call, "getConfigDir") << "case " << i;
    }
}

TEST_F(TemplateIncludeTest, RefusedAndMissingFiles)
{
    qortest::HookRecord record;
    record.configDir = conf_;
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    struct Case {
        std::string name;
        std::string path; // as the error line shows it
    };
    // The error line shows a relative name joined to conf and normalised, but an absolute name as
    // written: "../secret.html" becomes root_/secret.html, while conf_ + "/../secret.html" keeps
    // its dots. Links appear unresolved. The last name has 30 bytes with a NUL inside its first
    // part: one ".." removes that part, the next removes conf. A read that stopped at the NUL
    // would find header.html instead.
    const std::vector<Case> cases = {
        {"missing.html", conf_ + "/missing.html"},
        // names that end outside the folder once normalised, compared by whole parts
        {"../secret.html", root_ + "/secret.html"},
        {"sub/../../secret.html", root_ + "/secret.html"},
        {"sub\\..\\..\\secret.html", root_ + "/secret.html"},
        {"../conf2/other.html", root_ + "/conf2/other.html"},
        {"..", root_},
        {root_ + "/secret.html", root_ + "/secret.html"},
        {root_ + "/conf2/other.html", root_ + "/conf2/other.html"},
        {conf_ + "/../secret.html", conf_ + "/../secret.html"},
        // symbolic links that lead out of the folder, dangle or loop
        {"secret-link.html", conf_ + "/secret-link.html"},
        {"absolute-link.html", conf_ + "/absolute-link.html"},
        {"up/secret.html", conf_ + "/up/secret.html"},
        {"conf2-link/other.html", conf_ + "/conf2-link/other.html"},
        {"dangling.html", conf_ + "/dangling.html"},
        {"loop.html", conf_ + "/loop.html"},
        {"fifo-link", conf_ + "/fifo-link"},
        {"\\etc\\passwd", "\\etc\\passwd"},
        {"C:/secret.html", "C:/secret.html"},
        {"C:secret.html", conf_ + "/C:secret.html"},
        {"sub", conf_ + "/sub"},
        {"fifo", conf_ + "/fifo"},
        {std::string("header.html\0/../../secret.html", 30), root_ + "/secret.html"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The bad include stands between a variable that has a value and a good include, so the
        // comparison with the original shows that a failure keeps no partial result.
        std::string text = "a<?var x?><?include " + cases[i].name + "?><?include header.html?>";
        const std::string original = text;
        EXPECT_FALSE(run(text, &ctx, {{"x", "X"}})) << "case " << i;
        EXPECT_EQ(text, original) << "case " << i;
        EXPECT_EQ(errors_, "URL not found: " + cases[i].path + "\n") << "case " << i;
    }
}

TEST_F(TemplateIncludeTest, EmptyConfigurationDirectoryIsRefused)
{
    qortest::HookRecord record; // configDir ""
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    std::string text = "<?include etc/passwd?>";
    EXPECT_FALSE(run(text, &ctx));
    EXPECT_EQ(errors_, "URL not found: /etc/passwd\n");
    EXPECT_EQ(record.calls, std::vector<std::string>{"getConfigDir"});
}

TEST_F(TemplateIncludeTest, OlderTablesAndNoTableUseTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end. The checks after the change are non-fatal, so a failed one still reaches the restore.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // row.html exists in conf/sub but not in conf, so success or failure tells which folder was
    // used.
    ASSERT_EQ(::chdir((conf_ + "/sub").c_str()), 0);
    for (int version = 1; version <= 4; ++version) {
        qortest::HookRecord record;
        record.configDir = conf_;
        const qorhtml::ExtContext ctx = qortest::recordingContext(version, record);
        std::string text = "<?include row.html?>";
        const bool ok = run(text, &ctx, {{"n", "1"}});
        if (version < 4) {
            // the hook is not there before version 4: the working directory serves
            EXPECT_TRUE(ok) << "version " << version;
            EXPECT_EQ(text, "<b>one</b>") << "version " << version;
            EXPECT_TRUE(record.calls.empty()) << "version " << version;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(errors_, "URL not found: " + conf_ + "/row.html\n");
            EXPECT_EQ(record.calls, std::vector<std::string>{"getConfigDir"});
        }
    }
    // Version 4 alone is not enough: with getConfigDir unset the working directory serves, just as
    // with no table.
    qorhtml::ExtContext noHook{};
    noHook.version = 4;
    const std::vector<const qorhtml::ExtContext*> tables = {nullptr, &noHook};
    for (const qorhtml::ExtContext* ctx : tables) {
        std::string text = "<?include row.html?>";
        EXPECT_TRUE(run(text, ctx, {{"n", "1"}}));
        EXPECT_EQ(text, "<b>one</b>");
    }
    ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(TemplateIncludeTest, SelfInclusionEndsAtThePassLimit)
{
    qortest::HookRecord record;
    record.configDir = conf_;
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    std::string text = "<?include self.html?>";
    EXPECT_FALSE(run(text, &ctx));
    EXPECT_EQ(text, "<?include self.html?>");
    EXPECT_EQ(errors_, "Script processing exceeded maximum number of passes\n");
    // Each pass turns the directive into the same directive again, so the text never settles. With
    // one include per pass, the ten calls match a limit of ten passes.
    EXPECT_EQ(record.calls.size(), 10u);
}

TEST_F(TemplateIncludeTest, IncludesPerSubstitutionAreBounded)
{
    qortest::HookRecord record;
    record.configDir = conf_;
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    std::string many;
    for (int i = 0; i < 12000; ++i)
        many += "<?include empty.html?>";
    // Empty files add no text, so the size bound plays no part: 12000 files at 4096 bytes count
    // 49152000 and pass, while the 24000 below count 98304000 and do not.
    std::string text = many;
    EXPECT_TRUE(run(text, &ctx));
    EXPECT_EQ(text, "");
    // Each file opened counts 4 KiB of work: some 16000 files per substitution.
    text = many + many;
    EXPECT_FALSE(run(text, &ctx));
    EXPECT_EQ(errors_, "Script processing exceeded maximum work\n");
    EXPECT_EQ(text, many + many);
}

TEST_F(TemplateIncludeTest, FileBeyondTheSizeBoundIsRefused)
{
    // One byte more than the growth bound. The file lies inside the folder, so the error is about
    // size and not about a missing URL.
    dir_.write("conf/huge.txt", std::string(qorhtml::kMaxSubstitutionGrowth + 1, 'h'));
    qortest::HookRecord record;
    record.configDir = conf_;
    const qorhtml::ExtContext ctx = qortest::recordingContext(4, record);
    std::string text = "<?include huge.txt?>";
    EXPECT_FALSE(run(text, &ctx));
    EXPECT_EQ(text, "<?include huge.txt?>");
    EXPECT_EQ(errors_, "Script processing exceeded maximum text size\n");
}

} // namespace
