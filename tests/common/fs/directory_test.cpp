/*
 * Checks directory listing against a small tree built anew for each test. Entries are pulled one
 * at a time until the listing reports its end, then compared as sets, because the order in which a
 * file system returns names is not fixed. One test takes Python's view of the same tree as the
 * reference, one pins how entry paths are built from the opened path, and one walks through end,
 * reopen, close and failure.
 */
#include "common/fs/directory.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using qorhtml::Directory;
using qorhtml::DirEntry;

namespace {

// Reads from the current position to the end, so a second call without reopening gives an empty
// vector. The directory is left open but exhausted.
std::vector<DirEntry> listAll(Directory& directory)
{
    std::vector<DirEntry> entries;
    DirEntry entry;
    while (directory.next(entry))
        entries.push_back(entry);
    return entries;
}

// A small tree: plain files, a read-only one, a sparse file beyond 4 GiB, a sub-directory,
// a link to it and a dangling link, all with one fixed modification time.
class DirectoryTest : public ::testing::Test {
protected:
    // Runs before each test. The order matters: creating inner.txt changes the modification time
    // of sub, so times are set only once the tree is complete.
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        root_ = dir_.path();
        dir_.write("a.txt", "hello");
        dir_.write("sub/inner.txt", "x");
        const std::string readOnly = dir_.write("ro.txt", "read only");
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        const std::string big = dir_.write("big.bin", "");
        // The cast comes before the shift because 5 << 30 overflows a 32-bit int. The size is
        // 5368709123 bytes; cut to 32 bits it would read 1073741827, so a truncated size shows up
        // in the comparison.
        ASSERT_EQ(::truncate(big.c_str(), (off_t(5) << 30) + 3), 0);
        ASSERT_EQ(::symlink("sub", (root_ + "/link").c_str()), 0);
        ASSERT_EQ(::symlink("missing", (root_ + "/dead").c_str()), 0);
        const struct utimbuf times = {1623760496, 1623760496}; // mid-June 2021
        // The link named dead is left out: utime follows links and would fail on a missing target.
        // The other link needs no call, since its time is read through sub.
        for (const char* name : {"a.txt", "sub", "ro.txt", "big.bin"})
            ASSERT_EQ(::utime((root_ + "/" + name).c_str(), &times), 0);
    }

    qortest::TempDir dir_;
    std::string root_;
};

// Builds the same text as the print call in the script below: unpadded numbers, a flag as 0 or 1,
// a full year and months counted from 1. The casts keep narrow integer fields from being printed
// as characters. Both formats must change together.
std::string describe(const DirEntry& e)
{
    std::ostringstream out;
    out << e.name << '|' << e.path << '|' << e.isDirectory << '|' << e.mode << '|' << e.size << '|' << e.year
        << '-' << int(e.month) << '-' << int(e.day) << ' ' << int(e.hour) << ':' << int(e.minute) << ':'
        << int(e.second);
    return out.str();
}

// os.scandir and os.stat (following links, the link itself when it dangles) are the reference.
TEST_F(DirectoryTest, AgreesWithPythonScandir)
{
    const char* script = R"PY(
import os, sys, time
root = sys.argv[1]
for entry in os.scandir(root):
    try:
        st = os.stat(entry.path)
    except OSError:
        st = os.lstat(entry.path)
    import stat
    is_dir = 1 if stat.S_ISDIR(st.st_mode) else 0
    mode = 3 if st.st_mode & 0o222 else 1
    t = time.localtime(st.st_mtime)
    print("%s|%s|%d|%d|%d|%d-%d-%d %d:%d:%d" % (entry.name, root + "/" + entry.name, is_dir, mode, st.st_size,
          t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec))
)PY";
    const qortest::ProcessResult python = qortest::runPython(script, "", "'" + root_ + "'");
    ASSERT_EQ(python.status, 0);
    std::set<std::string> want;
    std::istringstream lines(python.out);
    for (std::string line; std::getline(lines, line);)
        want.insert(line);
    // a.txt, sub, ro.txt, big.bin, link and dead; scandir itself leaves out "." and "..". The
    // count also stops an empty script output from passing as agreement.
    ASSERT_EQ(want.size(), 6u);

    Directory directory;
    ASSERT_TRUE(directory.open(root_));
    std::set<std::string> got;
    std::set<std::string> dots;
    for (const DirEntry& e : listAll(directory)) {
        if (e.name == "." || e.name == "..")
            dots.insert(e.name);
        else
            got.insert(describe(e));
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(dots, (std::set<std::string>{".", ".."})); // handed out like any other entry
}

TEST_F(DirectoryTest, EntryPaths)
{
    struct Case {
        std::string open;   // relative to the tree's parent
        std::string prefix; // every entry path starts with it
    };
    // The last part of the root path, so that the cases can open the tree by relative names from
    // its parent.
    const std::string name = root_.substr(root_.rfind('/') + 1);
    const Case cases[] = {
        {name, name + "/"},
        {name + "/", name + "/"},
        {name + "///", name + "/"},
        {"./" + name, name + "/"},
        {"././" + name + "//sub", name + "/sub/"}, // doubled separators collapse, every leading "./" goes
        {name + "/sub", name + "/sub/"},
        {".", ""}, // no leading "./"
    };
    // The working directory belongs to the whole process, so it is saved here and put back after
    // the loop for the tests that follow.
    char start[PATH_MAX];
    ASSERT_NE(::getcwd(start, sizeof start), nullptr);
    ASSERT_EQ(::chdir(root_.substr(0, root_.rfind('/')).c_str()), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Directory directory;
        ASSERT_TRUE(directory.open(cases[i].open)) << "case " << i;
        const std::vector<DirEntry> entries = listAll(directory);
        // Each listing has "." and ".." plus at least one name. For the case "." that is the tree
        // itself, beside whatever else its parent holds, so no exact count is possible.
        EXPECT_GE(entries.size(), 3u) << "case " << i;
        for (const DirEntry& e : entries) {
            EXPECT_EQ(e.path, cases[i].prefix + e.name) << "case " << i;
        }
    }
    ASSERT_EQ(::chdir(start), 0);

    Directory rootListing;
    ASSERT_TRUE(rootListing.open("/"));
    std::set<std::string> rootNames;
    for (const DirEntry& e : listAll(rootListing)) {
        // The root's own slash serves as the separator: "/" gives "/name", not "//name".
        EXPECT_EQ(e.path, "/" + e.name);
        rootNames.insert(e.name);
    }

    // An empty path searches "" + "/": the root.
    Directory emptyListing;
    ASSERT_TRUE(emptyListing.open(""));
    std::set<std::string> emptyNames;
    for (const DirEntry& e : listAll(emptyListing)) {
        EXPECT_EQ(e.path, "/" + e.name);
        emptyNames.insert(e.name);
    }
    EXPECT_EQ(emptyNames, rootNames);
}

TEST_F(DirectoryTest, EndsAndFailures)
{
    Directory directory;
    DirEntry entry;
    EXPECT_FALSE(directory.next(entry)); // nothing open
    EXPECT_FALSE(directory.open(root_ + "/missing"));
    EXPECT_FALSE(directory.next(entry));            // a failed open leaves nothing open
    EXPECT_FALSE(directory.open(root_ + "/a.txt")); // not a directory

    ASSERT_TRUE(directory.open(root_ + "/sub"));
    EXPECT_EQ(listAll(directory).size(), 3u); // ".", ".." and inner.txt
    // Reaching the end is stable: asking again keeps returning false instead of starting over.
    EXPECT_FALSE(directory.next(entry));
    EXPECT_FALSE(directory.next(entry));

    ASSERT_TRUE(directory.open(root_ + "/sub")); // opening again starts over
    EXPECT_EQ(listAll(directory).size(), 3u);
    // Closing twice is allowed, and a closed listing behaves like one that was not opened.
    directory.close();
    directory.close();
    EXPECT_FALSE(directory.next(entry));

    ASSERT_TRUE(directory.open(root_ + "/sub"));
    EXPECT_FALSE(directory.open(root_ + "/missing")); // the open listing is closed first
    EXPECT_FALSE(directory.next(entry));
}

} // namespace
