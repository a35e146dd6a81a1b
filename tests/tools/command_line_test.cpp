// htmldump, dialogshot and prtrender answer their command lines alike: --help prints the usage on
// standard output (0); an unknown option or a bad value names itself on standard error (2); an
// input that cannot be read (a folder given as the page, a style sheet that cannot be read, an
// endless device), or an output that cannot be written, is named on standard error (1), before any
// work (dialogshot before it opens a display); dialogshot without a display says so (3). A style
// sheet is read once: the text a tool checked is the text it uses.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using qortest::shellQuote;

struct BadValue {
    const char* args;
    const char* message;
};

struct Tool {
    const char* name;
    std::string command; // the program, in the environment it runs in
    BadValue bad[2];     // options with values it refuses
    const char* output;  // the option that names an output file
    const char* sheet;   // what it says before the name of a style sheet it cannot read
};

// One table: each tool by each case, with its exit status and the start of what each stream says.
TEST(ToolsCommandLine, AnswerAlike)
{
    qortest::TempDir dir;
    const std::string page = shellQuote(dir.write("page.html", "<div>x</div>"));
    const std::string missing = dir.path() + "/missing.html";
    const std::string missing_sheet = dir.path() + "/missing.css";
    const std::string folder = dir.path() + "/folder.html";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string unwritable = dir.path() + "/no/such/folder/out.png";
    // no display for dialogshot: every case is settled before it would open one
    const Tool tools[] = {
        {"htmldump",
         qortest::programCommand(QOR_HTMLDUMP),
         {{"--width abc", "htmldump: --width needs a whole number from 0 to 100000, not \"abc\"\n"},
          {"--zoom -1", "htmldump: --zoom needs a number from 0.01 to 100, not \"-1\"\n"}},
         "--png",
         "cannot read "},
        {"dialogshot",
         "env -u DISPLAY " + shellQuote(QOR_DIALOGSHOT),
         {{"--width abc", "dialogshot: --width needs a whole number from 1 to 16384, not \"abc\"\n"},
          {"--zoom -1", "dialogshot: --zoom needs a number from 0.1 to 16, not \"-1\"\n"}},
         "--out",
         "cannot read "},
        {"prtrender",
         qortest::programCommand(QOR_PRTRENDER),
         {{"--width abc", "prtrender: --width needs a whole number from 1 to 4096, not \"abc\"\n"},
          {"--size -1", "prtrender: --size needs a whole number from 1 to 4096, not \"-1\"\n"}},
         "--png",
         "cannot read the style sheet "},
    };
    struct Case {
        const char* what;
        std::string args;
        int status;
        std::string out; // the start of standard output ("" for none at all)
        std::string err; // the start of standard error ("" for none at all)
    };
    for (const Tool& tool : tools) {
        const std::string name = tool.name;
        const std::string usage = "usage: " + name + " ";
        const Case cases[] = {
            {"help", page + " --help", 0, usage, ""},
            {"no arguments", "", 2, "", name + ": no input file\n" + usage},
            {"missing file", shellQuote(missing), 1, "", name + ": cannot read " + missing + "\n"},
            {"folder as the page", shellQuote(folder), 1, "", name + ": cannot read " + folder + "\n"},
            {"missing style sheet", "--css " + shellQuote(missing_sheet) + " " + page, 1, "",
             name + ": " + tool.sheet + missing_sheet + "\n"},
            {"folder as the style sheet", "--css " + shellQuote(folder) + " " + page, 1, "",
             name + ": " + tool.sheet + folder + "\n"},
            // no end to it: refused after as many bytes as a page may hold, or at once
            {"endless page", "/dev/zero", 1, "", name + ": cannot read /dev/zero\n"},
            {"endless style sheet", "--css /dev/zero " + page, 1, "",
             name + ": " + tool.sheet + "/dev/zero\n"},
            {"bad option", "--bogus " + page, 2, "", name + ": unknown option --bogus\n" + usage},
            {"bad value", std::string(tool.bad[0].args) + " " + page, 2, "", tool.bad[0].message + usage},
            {"bad value", std::string(tool.bad[1].args) + " " + page, 2, "", tool.bad[1].message + usage},
            {"unwritable output", std::string(tool.output) + " " + shellQuote(unwritable) + " " + page, 1, "",
             name + ": cannot write " + unwritable + "\n"},
        };
        for (const Case& c : cases) {
            const std::string err = dir.path() + "/err.txt";
            const qortest::ProcessResult r =
                qortest::runCommand(tool.command + " " + c.args + " 2>" + shellQuote(err));
            const std::string label = name + ": " + c.what + ": " + c.args;
            EXPECT_EQ(r.status, c.status) << label;
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << label << "\n" << r.out;
            EXPECT_EQ(r.out.empty(), c.out.empty()) << label << "\n" << r.out;
            const std::string said = qortest::readFile(err);
            EXPECT_EQ(said.substr(0, c.err.size()), c.err) << label << "\n" << said;
            EXPECT_EQ(said.empty(), c.err.empty()) << label << "\n" << said;
        }
    }
    // nothing was left where the output could not go, nor a picture in the page's folder
    EXPECT_EQ(qortest::runCommand("ls " + shellQuote(dir.path())).out, "err.txt\nfolder.html\npage.html\n");
}

// What stands apart: a full standard output fails htmldump and prtrender (1); dialogshot without a
// display says so (3), and the picture it tried to write is not left behind.
TEST(ToolsCommandLine, FullStandardOutputAndNoDisplay)
{
    qortest::TempDir dir;
    const std::string page = shellQuote(dir.write("page.html", "<div>x</div>"));
    struct Case {
        std::string command;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {qortest::programCommand(QOR_HTMLDUMP) + " " + page + " >/dev/full", 1,
         "htmldump: cannot write standard output\n"},
        {qortest::programCommand(QOR_PRTRENDER) + " " + page + " >/dev/full", 1,
         "prtrender: cannot write standard output\n"},
        {"env -u DISPLAY " + shellQuote(QOR_DIALOGSHOT) + " --out " + shellQuote(dir.path() + "/page.png") +
             " " + page,
         3, "dialogshot: cannot open display\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string err = dir.path() + "/err.txt";
        const qortest::ProcessResult r = qortest::runCommand(cases[i].command + " 2>" + shellQuote(err));
        EXPECT_EQ(r.status, cases[i].status) << "case " << i;
        EXPECT_EQ(qortest::readFile(err), cases[i].err) << "case " << i;
    }
    EXPECT_EQ(qortest::runCommand("ls " + shellQuote(dir.path())).out, "err.txt\npage.html\n");
}

// The style sheet is opened once, and its text as read is the sheet: htmldump's dump shows its rule,
// and a sheet that can be read only once (prtrender's from a pipe) prints as the same sheet from a
// file does, not as no sheet at all. (dialogshot: the x11 suite of the dialog widget.)
TEST(ToolsCommandLine, AStyleSheetIsReadOnce)
{
    qortest::TempDir dir;
    const std::string page = shellQuote(dir.write("page.html", "<div style='height:20px'>x</div>"));
    const std::string sheet = dir.write("sheet.css", "div { background-color: #000000 }");
    const std::string htmldump = qortest::programCommand(QOR_HTMLDUMP);
    const std::string prtrender = qortest::programCommand(QOR_PRTRENDER);
    struct Case {
        std::string command;
        std::string shows; // what standard output holds
    };
    const Case cases[] = {
        {htmldump + " --css " + shellQuote(sheet) + " " + page, "bg=#000000ff"},
        {prtrender + " --css " + shellQuote(sheet) + " --pbm - " + page, "P4\n384 "},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::FileOpens opens(sheet);
        const qortest::ProcessResult r = qortest::runCommand(cases[i].command + " 2>&1");
        EXPECT_EQ(r.status, 0) << "case " << i << "\n" << r.out;
        EXPECT_NE(r.out.find(cases[i].shows), std::string::npos) << "case " << i << "\n" << r.out;
        EXPECT_EQ(opens.count(), 1) << "case " << i;
    }

    const std::string from_file = qortest::runCommand(cases[1].command).out;
    const qortest::ProcessResult piped =
        qortest::runCommand("cat " + shellQuote(sheet) + " | " + prtrender + " --css /dev/stdin " + page);
    EXPECT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.out == from_file) << "the sheet from a pipe prints as from a file";
    EXPECT_FALSE(piped.out == qortest::runCommand(prtrender + " " + page).out) << "the sheet prints";
}

} // namespace
