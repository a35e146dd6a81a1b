// Golden dumps of the sample dialogs, and the nesting cap through the htmldump program.
#include "engine_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qorhtml::StubBackend;

std::vector<std::string> dialogNames()
{
    std::vector<std::string> names;
    std::string dir = qortest::sourcePath("tests/data/dialogs");
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
                names.push_back(name.substr(0, name.size() - 5));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Dialogs, MatchTheirGoldenDumps)
{
    std::vector<std::string> names = dialogNames();
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        std::string base = qortest::sourcePath("tests/data/dialogs/" + name);
        std::string html = qortest::readFile(base + ".html");
        std::string actual;
        {
            StubBackend engine(240, 320);
            engine.load(html, qortest::sourcePath("tests/data/dialogs"), false);
            actual = qorhtml::dumpBlockTree(engine);
        }
        std::string expected = qortest::readFile(base + ".dump.txt");
        if (actual != expected)
            qortest::writeFile(base + ".actual.txt", actual);
        EXPECT_EQ(expected, actual) << name << ": see " << base << ".actual.txt";
        StubBackend::LiveCounts live = StubBackend::live();
        EXPECT_EQ(0, live.inputs + live.images + live.scroll_areas + live.videos + live.audios + live.bg_images +
                         live.border_images)
            << name << ": back-end objects outlived their engine";
    }
}

TEST(Dialogs, HtmldumpPrintsTheMenu)
{
    qortest::ProcessResult r = qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " +
                                                   qortest::sourcePath("tests/data/dialogs/menu.html"));
    ASSERT_EQ(0, r.status);
    EXPECT_EQ(qortest::readFile(qortest::sourcePath("tests/data/dialogs/menu.dump.txt")), r.out);
}

TEST(Dialogs, HtmldumpSurvivesTwentyThousandUnclosedDivs)
{
    qortest::TempDir dir;
    std::string html = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        html += "<div class=d>";
    html += "deep";
    std::string path = dir.write("deep.html", html);
    qortest::ProcessResult r = qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " + path);
    ASSERT_EQ(0, r.status);
    // the levels stop at the cap; the text is still built, in the innermost div
    size_t lines = static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    EXPECT_LT(lines, 1000u);
    EXPECT_NE(std::string::npos, r.out.find("\"deep\""));
}

TEST(Dialogs, HtmldumpRejectsBadArguments)
{
    struct Case {
        const char* args;
        int status;
    } cases[] = {{"", 2}, {"--width", 2}, {"--width abc x.html", 2}, {"--bogus x.html", 2}, {"/nonexistent.html", 1}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        qortest::ProcessResult r =
            qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " + cases[i].args + " 2>/dev/null");
        EXPECT_EQ(cases[i].status, r.status) << "case " << i << ": " << cases[i].args;
    }
}

}  // namespace
