/*
 * Pins the path functions with tables of inputs and expected results, mostly on paths that need
 * not exist, since the answers depend on the text alone. Both slash and backslash count as
 * separators; normalised results use slashes, while directory names keep the separators they came
 * with. Joining is also compared with Python's posixpath on generated pairs. The last test alone
 * depends on the process's working directory, which it moves and then restores.
 */
#include "common/fs/path.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using qorhtml::dirName;
using qorhtml::hasParentPart;
using qorhtml::isAbsolutePath;
using qorhtml::joinPath;
using qorhtml::normalizePath;

namespace {

TEST(Path, IsAbsolutePath)
{
    struct Case {
        const char* in;
        bool want;
    };
    const Case cases[] = {
        {"", false},    {"a", false},       {"C:", true},      {"\\x", true},
        {"/x", true},   {"C:\\x", true},    {"C:/x", true},    {"a:b/c", false},
        {"a/b", false}, {"file://x", true}, {"x/C:/y", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(isAbsolutePath(cases[i].in), cases[i].want) << "case " << i << ": " << cases[i].in;
}

// Only a whole part equal to ".." counts, whichever separator surrounds it. Names that merely
// contain dots, such as "..a" or "...", are ordinary.
TEST(Path, HasParentPart)
{
    struct Case {
        const char* in;
        bool want;
    };
    const Case cases[] = {
        {"", false},    {"a", false},       {"..", true},       {"../a", true},
        {"a/..", true}, {"a/../b", true},   {"a\\..\\b", true}, {"..a", false},
        {"a..", false}, {"a/.../b", false}, {"./a", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(hasParentPart(cases[i].in), cases[i].want) << "case " << i << ": " << cases[i].in;
}

// Cuts at the last separator without normalising, so "a/b/" gives "a/b" rather than "a". The
// separator is kept when it belongs to the root: "C:\file" gives "C:\", whereas "C:/dir/file"
// gives "C:/dir". Without a separator the answer is ".".
TEST(Path, DirName)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"file", "."},
        {"/file", "/"},
        {"\\file", "\\"},
        {"C:\\file", "C:\\"},
        {"C:/dir/file", "C:/dir"},
        {"C:\\dir\\file", "C:\\dir"},
        {"dir/", "dir"},
        {"a\\b\\c", "a\\b"},
        {"/a/b", "/a"},
        {"a/b/", "a/b"},
        {"", "."},
        {"/", "/"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dirName(cases[i].in), cases[i].want) << "case " << i << ": " << cases[i].in;
}

// A ".." removes the nearest ordinary part before it and stays when there is none. In
// "C:/a/../../b" the first ".." cancels a and the second remains, giving "C:/../b". An empty
// result becomes ".", and a trailing separator is dropped except for a root.
TEST(Path, NormalizePath)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"a/b/../c", "a/c"},
        {"/x/./y", "/x/y"},
        {"C:/a/../../b", "C:/../b"},
        {"C:\\a\\..\\..\\b", "C:/../b"},
        {"a/..", "."},
        {"/", "/"},
        {"\\\\server\\share", "/server/share"}, // a network path collapses to the root
        {"", "."},
        {"../a", "../a"},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {"a\\b/c", "a/b/c"},
        {"./a/", "a"},
        {"a//b", "a/b"},
        {"/..", "/.."}, // a leading ".." stays, even below the root
        {"x/y/../../..", ".."},
        {"C:", "C:/"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(normalizePath(cases[i].in), cases[i].want) << "case " << i << ": " << cases[i].in;
}

// A relative name gives the normalised form of directory, slash and file: "/base" with
// "../img/a.png" becomes "/base/../img/a.png" and then "/img/a.png". An absolute name ignores the
// directory and is not normalised, so the ".." in the http case survives.
TEST(Path, JoinPath)
{
    struct Case {
        const char* directory;
        const char* file;
        const char* want;
    };
    const Case cases[] = {
        {"/base", "../img/a.png", "/img/a.png"},
        {"C:\\base", "..\\img\\a.png", "C:/img/a.png"},
        {"any", "D:/x.css", "D:/x.css"}, // absolute names stay as they are
        {"any", "/etc/x.css", "/etc/x.css"},
        {"any", "http://host/a/../b", "http://host/a/../b"},
        {"", "x", "/x"}, // an empty directory means the root
        {"a/b", "./c", "a/b/c"},
        {"a/b/", "c", "a/b/c"},
        {".", "c", "c"},
        {"a", "", "a"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(joinPath(cases[i].directory, cases[i].file), cases[i].want) << "case " << i;
}

// Containment by whole parts: a prefix counts only up to a separator, ".." that climbs out stays out.
TEST(Path, IsWithinDirectory)
{
    struct Case {
        const char* path;
        const char* directory;
        bool want;
    };
    const Case cases[] = {
        {"/apps/a/x", "/apps/a", true},
        {"/apps/a", "/apps/a", true},
        {"/apps/a/x", "/apps/a/", true}, // a trailing separator changes nothing
        {"/apps/a-other/x", "/apps/a", false},
        {"/apps/ab", "/apps/a", false},
        {"/apps/a/../../etc/passwd", "/apps/a", false},
        {"/apps/a/./b/../x", "/apps/a", true},
        {"/apps/b", "/apps/a/..", true},
        {"/apps", "/apps/a", false},
        {"/anything", "/", true},
        {"C:\\apps\\a\\x", "C:/apps/a", true},
        {"C:/x", "C:", true},
        {"D:/x", "C:", false},
        {"img/a.png", ".", true},
        {"../a.png", ".", false},
        {"/a.png", ".", false},
        {"apps/a/x", "/apps/a", false}, // relative against absolute: never inside
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorhtml::isWithinDirectory(cases[i].path, cases[i].directory), cases[i].want)
            << "case " << i << ": " << cases[i].path << " in " << cases[i].directory;
}

// posixpath is the reference for joins of names made of "/"; it keeps "//" at the start and
// stops ".." at the root, where these functions differ on purpose, so such inputs are left out.
TEST(Path, JoinAgreesWithPosixpath)
{
    // The fixed seed repeats the same pairs on each run, so a failing line can be found again. An
    // empty d is skipped because posixpath joins it with "x" to "x", where joinPath gives "/x".
    // The depth counter rejects rooted paths like "/a/../../b": a raises it to 1, the first ".."
    // lowers it to 0, and the second would climb out. Skipped pairs are not counted, so exactly
    // 2000 lines are printed.
    const char* script = R"PY(
import posixpath, random
rng = random.Random(7)
parts = ["a", "bb", ".", "..", "c.d", "x y"]
def name():
    n = rng.randint(0, 5)
    text = "/".join(rng.choice(parts) for _ in range(n))
    if rng.random() < 0.2:
        text = text.replace("/", "//", 1)
    if rng.random() < 0.2:
        text += "/"
    return text
def climbs_above_root(path):
    depth = 0
    for part in path.split("/"):
        if part in ("", "."):
            continue
        if part == "..":
            if depth == 0:
                return True
            depth -= 1
        else:
            depth += 1
    return False
count = 0
while count < 2000:
    d = name()
    f = name()
    if rng.random() < 0.3:
        d = "/" + d.lstrip("/")
    if rng.random() < 0.1:
        f = "/" + f.lstrip("/")
    if not d:
        continue
    joined = posixpath.join(d, f)
    if joined.startswith("/") and climbs_above_root(joined):
        continue
    print("%s\t%s\t%s" % (d, f, posixpath.normpath(joined)))
    count += 1
)PY";
    const qortest::ProcessResult python = qortest::runPython(script);
    ASSERT_EQ(python.status, 0);
    std::istringstream lines(python.out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        // Covers both separators: without any tab, tab1 is npos, tab1 + 1 wraps to 0 and the
        // second search fails as well. An empty file name is fine, as the two tabs are then
        // adjacent.
        ASSERT_NE(tab2, std::string::npos) << line;
        const std::string directory = line.substr(0, tab1);
        const std::string file = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string want = line.substr(tab2 + 1);
        if (isAbsolutePath(file))
            want = file; // posixpath normalises an absolute name too; joinPath hands it back
        EXPECT_EQ(joinPath(directory, file), want) << "line " << n << ": " << directory << " + " << file;
        ++n;
    }
    // Keeps a short or empty script output from passing unnoticed.
    EXPECT_EQ(n, 2000);
}

// Given a null buffer, realpath allocates the result, which must be freed here; freeing null after
// a failure does nothing. Failure is returned as an empty string.
std::string realPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string out = resolved ? resolved : "";
    std::free(resolved);
    return out;
}

TEST(Path, CurrentDir)
{
    char buffer[PATH_MAX];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string start = buffer;
    EXPECT_EQ(qorhtml::currentDir(), start);

    // A directory longer than any fixed buffer is still reported whole.
    qortest::TempDir dir;
    // getcwd reports a path without symbolic links, so the expected path must be resolved first in
    // case the temporary directory is reached through one.
    std::string deep = realPath(dir.path());
    ASSERT_FALSE(deep.empty());
    // Each round adds 101 characters and creates one level, since mkdir does not create missing
    // parents. The path ends between 1200 and 1300 characters when it starts shorter than that,
    // while each single name stays at 100.
    while (deep.size() < 1200) {
        deep += "/" + std::string(100, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_EQ(::chdir(deep.c_str()), 0);
    // The result is taken while inside the deep directory, and the old working directory is
    // restored before dir leaves scope.
    const std::string got = qorhtml::currentDir();
    ASSERT_EQ(::chdir(start.c_str()), 0);
    EXPECT_EQ(got, deep);
}

} // namespace
