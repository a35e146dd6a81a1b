// A program linked the way the terminal program is (qor_terminal_ipc) takes its IPC code from
// libqoripc.so.1 alone: the libraries it links that use IPC (the template engine's handler
// registry and its repetitions over JSON) reach that copy, and the static qoripc is not linked
// beside it, which would give the program two select threads and two registries. A desktop-style
// link (the static library) carries the code itself.
#include "ipc/json.h"
#include "support/test_support.h"
#include "template/html_substitute.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <map>
#include <string>

namespace {

// The IPC functions and data a program defines itself: qoripc:: symbols in its own text and data
// (inline functions of the headers, which every user instantiates, are weak and do not count).
int ownIpcDefinitions(const std::string& program)
{
    qortest::ProcessResult r = qortest::runCommand("nm --defined-only --format=posix '" + program + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    int own = 0;
    for (const std::string& line : qortest::splitLines(r.out)) {
        // mangled names hold no space: "_ZN6qoripc8JSObject5parseEPKc T 00012340 00000123"
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        if (space == std::string::npos || space + 1 >= line.size() ||
            (name.compare(0, 10, "_ZN6qoripc") != 0 && name.compare(0, 11, "_ZNK6qoripc") != 0))
            continue;
        const char kind = line[space + 1];
        own += kind == 'T' || kind == 't' || kind == 'B' || kind == 'b' || kind == 'D' || kind == 'd';
    }
    return own;
}

std::string thisProgram()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

TEST(TerminalLink, TakesTheIpcCodeFromTheSharedLibraryOnly)
{
    const std::string program = thisProgram();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(0, ownIpcDefinitions(program));
    qortest::ProcessResult r = qortest::runCommand("readelf -d '" + program + "'");
    EXPECT_NE(r.out.find("Shared library: [libqoripc.so.1]"), std::string::npos) << r.out;
    // and the copy it reaches works: a JSON value, and a repetition over a JSON list
    qoripc::JSObject list;
    EXPECT_TRUE(list.parse("[1,2]"));
    EXPECT_EQ(2u, list.elements.size());
    std::map<std::string, std::string> values = {{"list", R"([{"n":"a"},{"n":"b"}])"}};
    std::string text = "<?foreach list|(ul)|(li)[n](/li)|(/ul)?>", errors, exit_text;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, nullptr, errors, exit_text, nullptr)) << errors;
    EXPECT_EQ("<ul><li>a</li><li>b</li></ul>", text);
}

// The same template library linked into a desktop program: the static qoripc's code is in it.
TEST(TerminalLink, ADesktopLinkCarriesTheStaticLibrary)
{
    EXPECT_GT(ownIpcDefinitions(QOR_DESKTOP_PROGRAM), 10);
}

} // namespace
