// Golden dumps and drawing logs of the sample dialogs and of the layout pages (inline styling, line
// pieces, bidirectional text and random pages of many z levels), and through the htmldump program
// the nesting cap and a page without a body.
#include "engine_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qorhtml::StubBackend;

const char* const kDialogs = "tests/data/dialogs";
const char* const kLayoutPages = "tests/data/layout";

std::vector<std::string> pageNames(const char* folder)
{
    std::vector<std::string> names;
    std::string dir = qortest::sourcePath(folder);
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

// The viewports and zoom factors at which each page is laid out, each with golden files of its own:
// <page><suffix>.dump.txt.
struct Viewport {
    const char* suffix;
    int width, height;
    float zoom;
};
const Viewport kViewports[] = {
    {"", 240, 320, 1.0f}, {".320x240", 320, 240, 1.0f}, {".zoom1.5", 240, 320, 1.5f}};

struct GoldenCase {
    const char* folder;
    std::string page;
    Viewport viewport;
};

void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.page << c.viewport.suffix;
}

std::vector<GoldenCase> goldenCases(const char* folder)
{
    std::vector<GoldenCase> cases;
    for (const std::string& page : pageNames(folder))
        for (const Viewport& v : kViewports)
            cases.push_back({folder, page, v});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    std::string name = info.param.page + info.param.viewport.suffix;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// One case per page of tests/data/dialogs (or tests/data/layout) and viewport: its dump after layout and
// placement must equal <page><suffix>.dump.txt. On a mismatch the actual dump is written beside it as
// <page><suffix>.actual.txt. With QOR_REGEN_GOLDENS=1 in the environment the dump is written to the
// golden file instead (scripts/regen-goldens.sh), for review with git diff.
class GoldenDialog : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenDialog, MatchesItsDump)
{
    const Viewport& v = GetParam().viewport;
    const std::string folder = qortest::sourcePath(GetParam().folder);
    const std::string page = folder + "/" + GetParam().page;
    const std::string base = page + v.suffix;
    const std::string html = qortest::readFile(page + ".html");
    std::string actual;
    {
        StubBackend engine(v.width, v.height);
        engine.zoom = v.zoom;
        engine.load(html, folder, false);
        engine.place_block(&engine.root, 0, 0);
        actual = qorhtml::dumpBlockTree(engine);
    }
    StubBackend::LiveCounts live = StubBackend::live();
    EXPECT_EQ(0, live.inputs + live.images + live.scroll_areas + live.videos + live.audios + live.bg_images +
                     live.border_images)
        << "back-end objects outlived their engine";
    const char* regen = std::getenv("QOR_REGEN_GOLDENS");
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(qortest::writeFile(base + ".dump.txt", actual)) << base << ".dump.txt";
        return;
    }
    const std::string expected = qortest::readFile(base + ".dump.txt");
    if (actual != expected)
        qortest::writeFile(base + ".actual.txt", actual);
    EXPECT_EQ(expected, actual) << "see " << base << ".actual.txt";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GoldenDialog, ::testing::ValuesIn(goldenCases(kDialogs)), caseName);
INSTANTIATE_TEST_SUITE_P(LayoutPages, GoldenDialog, ::testing::ValuesIn(goldenCases(kLayoutPages)), caseName);

// The drawing calls of one draw at (0, 0) after the Block tree, as htmldump --draw prints them, beside each
// page as <page>.draw.txt (<page>.draw.actual.txt on a mismatch); regenerated like the dumps.
struct DrawingCase {
    const char* folder;
    std::string page;
};

void PrintTo(const DrawingCase& c, std::ostream* out)
{
    *out << c.page;
}

std::vector<DrawingCase> drawingCases(const char* folder)
{
    std::vector<DrawingCase> cases;
    for (const std::string& page : pageNames(folder))
        cases.push_back({folder, page});
    return cases;
}

class GoldenDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(GoldenDrawing, MatchesItsDrawLog)
{
    const std::string folder = qortest::sourcePath(GetParam().folder);
    const std::string base = folder + "/" + GetParam().page;
    const std::string html = qortest::readFile(base + ".html");
    std::string actual;
    {
        StubBackend engine(240, 320);
        engine.load(html, folder, false);
        engine.draw(0, 0);
        actual = qorhtml::dumpBlockTree(engine) + "draw:\n" + engine.draw_log().text();
        // every clip and paint mask the walk pushed it popped, in order, and none nests in another
        EXPECT_FALSE(engine.unbalanced);
        EXPECT_TRUE(engine.open_pushes().empty());
        EXPECT_LE(engine.max_depth, 1);
    }
    const char* regen = std::getenv("QOR_REGEN_GOLDENS");
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(qortest::writeFile(base + ".draw.txt", actual)) << base << ".draw.txt";
        return;
    }
    const std::string expected = qortest::readFile(base + ".draw.txt");
    if (actual != expected)
        qortest::writeFile(base + ".draw.actual.txt", actual);
    EXPECT_EQ(expected, actual) << "see " << base << ".draw.actual.txt";
}

std::string drawingName(const ::testing::TestParamInfo<DrawingCase>& info)
{
    std::string name = info.param.page;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Drawings, GoldenDrawing, ::testing::ValuesIn(drawingCases(kDialogs)), drawingName);
INSTANTIATE_TEST_SUITE_P(LayoutDrawings, GoldenDrawing, ::testing::ValuesIn(drawingCases(kLayoutPages)),
                         drawingName);

TEST(Dialogs, EnoughPagesAreChecked)
{
    EXPECT_GE(pageNames(kDialogs).size(), 5u);
    EXPECT_GE(pageNames(kLayoutPages).size(), 5u);
}

TEST(Dialogs, HtmldumpPrintsTheMenu)
{
    qortest::ProcessResult r = qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " +
                                                   qortest::sourcePath("tests/data/dialogs/menu.html"));
    ASSERT_EQ(0, r.status);
    EXPECT_EQ(qortest::readFile(qortest::sourcePath("tests/data/dialogs/menu.dump.txt")), r.out);
}

TEST(Dialogs, HtmldumpLaysOutAtItsViewportAndZoom)
{
    struct Case {
        const char* args;
        const char* golden;
    } cases[] = {{"--width 320 --height 240", "menu.320x240.dump.txt"},
                 {"--zoom 1.5", "menu.zoom1.5.dump.txt"},
                 {"--height 320 --zoom 1 --width 240", "menu.dump.txt"}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        qortest::ProcessResult r =
            qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " + cases[i].args + " " +
                                qortest::sourcePath("tests/data/dialogs/menu.html"));
        ASSERT_EQ(0, r.status) << "case " << i;
        EXPECT_EQ(
            qortest::readFile(qortest::sourcePath(std::string("tests/data/dialogs/") + cases[i].golden)),
            r.out)
            << "case " << i << ": " << cases[i].args;
    }
}

TEST(Dialogs, HtmldumpDrawsTheMenu)
{
    qortest::ProcessResult r = qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " --draw " +
                                                   qortest::sourcePath("tests/data/dialogs/menu.html"));
    ASSERT_EQ(0, r.status);
    EXPECT_EQ(qortest::readFile(qortest::sourcePath("tests/data/dialogs/menu.draw.txt")), r.out);
}

// htmldump reads a page as the viewer reads a dialog file: a *.html file without a <body> start
// tag is the body's content, so its dump and drawing equal those of the same content in a whole
// document (and hold more than an empty body's).
TEST(Dialogs, HtmldumpReadsAPageWithoutBodyAsTheBodysContent)
{
    const char* const contents[] = {
        // one element of two literals
        ("<div style='background-color:#336699;color:#ffffff;padding:8px'>Pay <b>12.00</b></div>"
         "<button action='return 1'>OK</button>"),
        "Just text with <i>markup</i>",
        "<table><tr><td>a</td><td>b</td></tr></table><input type=text name=n value=v>",
    };
    qortest::TempDir dir;
    const auto dump = [&](const std::string& name, const std::string& html) {
        const std::string path = dir.write(name, html);
        return qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " --draw " + path);
    };
    const qortest::ProcessResult empty = dump("empty.html", "<html><body></body></html>");
    ASSERT_EQ(0, empty.status);
    for (size_t i = 0; i < std::size(contents); ++i) {
        const qortest::ProcessResult whole =
            dump("whole.html",
                 std::string("<html><head><title>t</title></head><body>") + contents[i] + "</body></html>");
        const qortest::ProcessResult content = dump("content.html", contents[i]);
        ASSERT_EQ(0, whole.status) << "case " << i;
        ASSERT_EQ(0, content.status) << "case " << i;
        EXPECT_EQ(whole.out, content.out) << "case " << i;
        EXPECT_NE(empty.out, content.out) << "case " << i;
    }
}

TEST(Dialogs, HtmldumpSurvivesTwentyThousandUnclosedDivs)
{
    qortest::TempDir dir;
    std::string html = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        html += "<div class=d>";
    html += "deep";
    std::string path = dir.write("deep.html", html);
    qortest::ProcessResult r = qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " --draw " + path);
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
    } cases[] = {{"", 2},
                 {"--width", 2},
                 {"--width abc x.html", 2},
                 {"--bogus x.html", 2},
                 {"/nonexistent.html", 1},
                 // the zoom is a finite number from 0.01 to 100
                 {"--zoom 1e30 x.html", 2},
                 {"--zoom inf x.html", 2},
                 {"--zoom nan x.html", 2},
                 {"--zoom 0.001 x.html", 2},
                 {"--zoom 101 x.html", 2},
                 {"--zoom 2x x.html", 2},
                 {"--zoom 1e400 x.html", 2}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        qortest::ProcessResult r =
            qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " " + cases[i].args + " 2>/dev/null");
        EXPECT_EQ(cases[i].status, r.status) << "case " << i << ": " << cases[i].args;
    }
}

} // namespace
