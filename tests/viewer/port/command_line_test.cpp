#include "ipc/json.h"
#include "viewer/port/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// The toolkit's parser for the test: "-display X" and "-g X" take two words, "-iconic" one.
int fakeToolkit(int argc, char** argv, int& i)
{
    // The caller's index is moved only past words that were taken. For "ps -display :1 -iconic
    // x.html" it goes from 1 to 3, then to 4, where 0 is returned and x.html is left to the
    // scanner.
    const std::string arg = argv[i];
    int n = 0;
    // A "-display" in last place has no value, so nothing is taken and the scan is expected to end
    // in Usage.
    if ((arg == "-display" || arg == "-g") && i + 1 < argc)
        n = 2;
    else if (arg == "-iconic")
        n = 1;
    i += n;
    return n;
}

// Owns the words and a writable argv over them. The pointers lead into the strings of this very
// object, so a copy would still point at the source's words, and changing words afterwards can
// leave argv dangling.
struct Args {
    explicit Args(std::vector<std::string> words) : words(std::move(words))
    {
        // The parameter hides the member and has been moved from, hence this->words. An empty word
        // still yields a valid pointer, to its terminator.
        for (std::string& w : this->words)
            argv.push_back(&w[0]);
        // As in main, argv[argc] is null; argc() therefore counts words, not argv, which is one
        // longer.
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    std::vector<std::string> words;
    std::vector<char*> argv;
};

std::string describe(const CommandLine& l)
{
    // The brackets keep an option given as empty text, "<>", apart from a missing one, "-".
    const auto opt = [](const std::optional<std::string>& v) {
        return v ? "<" + *v + ">" : std::string("-");
    };
    return "device=" + opt(l.device) + " config=" + opt(l.config) + " region=" + opt(l.region) +
           " shot=" + opt(l.screenshot) + " url=" + opt(l.url) + (l.check_terminal ? " check" : "") +
           (l.toolkit_options ? " toolkit" : "");
}

TEST(CommandLine, Scan)
{
    struct Case {
        std::vector<std::string> args;
        CommandLineAction action;
        std::string line;
    };
    const Case cases[] = {
        {{"ps"}, CommandLineAction::Run, "device=- config=- region=- shot=- url=-"},
        {{"ps", "--device", "k.def", "--config", "gui.ini", "--region", "2", "--screenshot", "s.png",
          "d.html"},
         CommandLineAction::Run,
         "device=<k.def> config=<gui.ini> region=<2> shot=<s.png> url=<d.html>"},
        // a later repetition replaces the earlier value
        {{"ps", "--region", "1", "--region", "3"},
         CommandLineAction::Run,
         "device=- config=- region=<3> shot=- url=-"},
        {{"ps", "--check-terminal"}, CommandLineAction::Run, "device=- config=- region=- shot=- url=- check"},
        {{"ps", "-display", ":1", "-iconic", "x.html"},
         CommandLineAction::Run,
         "device=- config=- region=- shot=- url=<x.html> toolkit"},
        // --version wins whatever follows, also nonsense
        {{"ps", "--version", "-x", "a", "b"}, CommandLineAction::Version, ""},
        {{"ps", "--check-terminal", "--version"}, CommandLineAction::Version, ""},
        // two positionals, a trailing value option, an unknown option
        {{"ps", "a.html", "b.html"}, CommandLineAction::Usage, ""},
        {{"ps", "a.html", "--region"}, CommandLineAction::Usage, ""},
        {{"ps", "--device"}, CommandLineAction::Usage, ""},
        {{"ps", "-x"}, CommandLineAction::Usage, ""},
        {{"ps", "-x", "a.html"}, CommandLineAction::Usage, ""},
        {{"ps", "-display"}, CommandLineAction::Usage, ""},
        // the value of an option may start with "-"
        {{"ps", "--screenshot", "-shot.png"},
         CommandLineAction::Run,
         "device=- config=- region=- shot=<-shot.png> url=-"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Args args(cases[i].args);
        CommandLine line;
        EXPECT_EQ(scan_command_line(args.argc(), args.argv.data(), fakeToolkit, line), cases[i].action)
            << "case " << i;
        // Only a Run row describes its line; the empty text in Version and Usage rows is never
        // compared.
        if (cases[i].action == CommandLineAction::Run) {
            EXPECT_EQ(describe(line), cases[i].line) << "case " << i;
        }
    }
}

TEST(CommandLine, Texts)
{
    // An empty config still gets its line, with the blank after the colon.
    EXPECT_EQ(version_text("k480_shape.def", ""), "Version: 2.20.1\nDevice: k480_shape.def\nConfig: \n");
    EXPECT_EQ(usage_text("panelscope", " -bg color\n"),
              "Usage: panelscope [options] <url>\nOptions are:\n --device <device.def>\n --config <gui.ini>\n"
              " --region <id>\n --screenshot <out-file>\n --check-terminal\n --version\n\n"
              "Display options are:\n -bg color\n\n");
}

TEST(CommandLine, ForwardRequest)
{
    struct Case {
        std::vector<std::string> args;
        std::string json;
    };
    const Case cases[] = {
        {{"ps"}, "null"},
        // paths absolute against the working directory; region and screenshot unchanged
        {{"ps", "--device", "dev/k.def", "--config", "/etc/gui.ini", "--region", "2", "--screenshot", "s.png",
          "--check-terminal", "../d.html"},
         R"({"check_terminal":true,"config":"/etc/gui.ini","device":"/home/u/dev/k.def","region":"2",)"
         R"("screenshot":"s.png","url":"/home/d.html"})"},
        {{"ps", "./menu.html"}, R"({"url":"/home/u/menu.html"})"},
        {{"ps", ""}, "null"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Args args(cases[i].args);
        CommandLine line;
        // A row that does not scan as Run ends the test here, since its request would mean
        // nothing.
        ASSERT_EQ(scan_command_line(args.argc(), args.argv.data(), fakeToolkit, line),
                  CommandLineAction::Run);
        // The dump is compared as text, so key order counts, and options not given must be absent
        // rather than null. With "/home/u", "../d.html" becomes "/home/d.html"; an empty url
        // counts as none.
        EXPECT_EQ(forward_request(line, "/home/u").dump(), cases[i].json) << "case " << i;
    }
}

TEST(CommandLine, ReplyModel)
{
    EXPECT_EQ(reply_model(R"({"model":"K480","serial":"1"})"), std::optional<std::string>("K480"));
    // A numeric model comes back as its text.
    EXPECT_EQ(reply_model(R"({"model":7})"), std::optional<std::string>("7"));
    // Empty, null and cut-off replies all give no model instead of an error.
    EXPECT_EQ(reply_model(""), std::nullopt);
    EXPECT_EQ(reply_model("null"), std::nullopt);
    EXPECT_EQ(reply_model("[1,2"), std::nullopt);
}

} // namespace
