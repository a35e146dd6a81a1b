/*
 * Tests the one-entry style sheet cache behind load_css_cached: a hit returns the same object and
 * logs a line, while another path text, size or modification time causes a fresh read. Sheets are
 * told apart by pointer, so earlier ones are kept alive to stop a freed address from being reused.
 * Failed loads must leave the entry alone, and the last test loads from several threads while the
 * file is replaced.
 */
#include "common/csscache.h"

#include "common/base/log.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace qorhtml {
namespace {

using qortest::LogCapture;

// Cache hits log on the calling thread's channel, which must be a valid one.
class CssCache : public ::testing::Test {
protected:
    void SetUp() override { dbgLogChannel() = kLogChannelGui; }
};

// Sets only the modification time; UTIME_OMIT leaves the access time as it is. Nanoseconds are
// zero, so equal seconds give equal times.
void setModificationTime(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// n rules "r0", "r1", ... whose colours name their index.
std::string rulesText(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "r" + std::to_string(i) + " { color: c" + std::to_string(i) + " }\n";
    return text;
}

TEST_F(CssCache, UnchangedFileIsSharedAndLoggedOnSecondLoadOnly)
{
    qortest::TempDir dir;
    const std::string path = dir.write("a.css", rulesText(2));
    LogCapture log(dir.path() + "/log.txt");
    const std::string line = "|csscache:27|";
    const std::string message = "using cached file " + path + "\n";

    const boost::shared_ptr<CSS> first = load_css_cached(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rules.size(), 2u);
    EXPECT_EQ(log.count(message), 0);

    const boost::shared_ptr<CSS> second = load_css_cached(path);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(log.count(message), 1);
    EXPECT_EQ(log.count(line), 1);
    // Counts the channel prefix rather than the message, so any further GUI info line from either
    // load would fail here.
    EXPECT_EQ(log.count("|GUI:info|"), 1);
}

TEST_F(CssCache, ChangedFileIsReadAgain)
{
    qortest::TempDir dir;
    const std::string path = dir.write("a.css", rulesText(1));
    // The same time is set again after the rewrite, so the size differs but the modification time
    // does not.
    setModificationTime(path, 1000000000);
    const boost::shared_ptr<CSS> first = load_css_cached(path);
    ASSERT_TRUE(first);

    // Another size.
    qortest::writeFile(path, rulesText(3));
    setModificationTime(path, 1000000000);
    const boost::shared_ptr<CSS> resized = load_css_cached(path);
    ASSERT_TRUE(resized);
    EXPECT_NE(resized.get(), first.get());
    EXPECT_EQ(resized->rules.size(), 3u);
    EXPECT_EQ(first->rules.size(), 1u); // earlier holders keep their sheet

    // Same size, another modification time.
    qortest::writeFile(path, rulesText(3));
    // The text is the same three rules, so the size matches and the one-second step must trigger
    // the read.
    setModificationTime(path, 1000000001);
    const boost::shared_ptr<CSS> touched = load_css_cached(path);
    ASSERT_TRUE(touched);
    EXPECT_NE(touched.get(), resized.get());
    EXPECT_EQ(load_css_cached(path).get(), touched.get());
}

TEST_F(CssCache, HoldsOneEntryKeyedByPathText)
{
    qortest::TempDir dir;
    const std::string a = dir.write("a.css", rulesText(1));
    const std::string b = dir.write("b.css", rulesText(2));
    const boost::shared_ptr<CSS> a1 = load_css_cached(a);
    const boost::shared_ptr<CSS> b1 = load_css_cached(b);
    // Loading b displaced a's entry, so a is read afresh although its file never changed; b1 lives
    // on through its own pointer.
    const boost::shared_ptr<CSS> a2 = load_css_cached(a);
    ASSERT_TRUE(a1 && b1 && a2);
    EXPECT_NE(a2.get(), a1.get());
    EXPECT_EQ(b1->rules.size(), 2u);

    // The same file under another path text is another key.
    const boost::shared_ptr<CSS> dotted = load_css_cached(dir.path() + "/./a.css");
    ASSERT_TRUE(dotted);
    EXPECT_NE(dotted.get(), a2.get());
}

TEST_F(CssCache, FailedLoadsLeaveTheEntry)
{
    qortest::TempDir dir;
    const std::string a = dir.write("a.css", rulesText(1));
    const std::string broken = dir.write("d.css", "a { color: red } @font-face { src: x } b { color: blue }");
    const std::string missing = dir.path() + "/missing.css";
    LogCapture log(dir.path() + "/log.txt");

    const boost::shared_ptr<CSS> first = load_css_cached(a);
    ASSERT_TRUE(first);
    EXPECT_FALSE(load_css_cached(broken));
    EXPECT_FALSE(load_css_cached(missing));
    EXPECT_FALSE(load_css_cached(""));
    EXPECT_EQ(log.count(missing), 0);
    EXPECT_EQ(load_css_cached(a).get(), first.get());
}

TEST_F(CssCache, ThreadsLoadWhileTheFileChanges)
{
    qortest::TempDir dir;
    const std::string path = dir.write("live.css", rulesText(1));
    const int kVersions = 40; // every version is longer, so no two share size and time
    const int kReaders = 4;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<int> loads{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            // SetUp ran on the test's thread only, so each reader sets the channel before its
            // first load.
            dbgLogChannel() = kLogChannelGui;
            // Runs until the writer is done and for at least 50 loads, so four readers make 200 or
            // more even if the renames finish first.
            for (int i = 0; !done || i < 50; ++i) {
                const boost::shared_ptr<CSS> sheet = load_css_cached(path);
                ++loads;
                // A null sheet counts as 0 rules; the n < 1 test then ends the condition before
                // the pointer is dereferenced.
                const size_t n = sheet ? sheet->rules.size() : 0;
                // A sheet is always one whole version: n rules, the last of colour c(n-1).
                if (n < 1 || n > size_t(kVersions) || !sheet->rules.back().declarations ||
                    sheet->rules.back().declarations->at(CSS::COLOR) != "c" + std::to_string(n - 1))
                    ++failures;
            }
        });
    }
    // Each version is written aside and renamed over the file, so readers never see half of one.
    for (int version = 2; version <= kVersions; ++version) {
        qortest::writeFile(dir.path() + "/next.css", rulesText(version));
        // EXPECT, not ASSERT: an early return here would destroy joinable threads, which
        // terminates the process.
        EXPECT_EQ(std::rename((dir.path() + "/next.css").c_str(), path.c_str()), 0);
    }
    // Must come before the joins, since the readers loop until they see it.
    done = true;
    for (std::thread& t : readers)
        t.join();

    EXPECT_EQ(failures.load(), 0) << "of " << loads.load() << " loads";
    // Whichever version the readers loaded last, this load must return all 40 rules, and the next
    // one must be a hit.
    const boost::shared_ptr<CSS> last = load_css_cached(path);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rules.size(), size_t(kVersions));
    EXPECT_EQ(load_css_cached(path).get(), last.get());
}

} // namespace
} // namespace qorhtml
