#include "common/catalog.h"

#include "common/base/log.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qorhtml {
namespace {

using qortest::LogCapture;

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbgLogChannel() = kLogChannelGui;
        baseline_ = Catalog::loadedCount();
    }
    // Every test lets go of all it loaded.
    void TearDown() override { EXPECT_EQ(Catalog::loadedCount(), baseline_); }

    qortest::TempDir dir_;
    size_t baseline_ = 0;
};

TEST_F(CatalogTest, ParsesKeyTextLines)
{
    struct Case {
        std::string text;
        std::map<std::string, std::string> want;
    };
    const Case cases[] = {
        {"title=Hello\nx =a=b\nempty=\nnote\n", {{"title", "Hello"}, {"x ", "a=b"}}},
        {"a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}}, // CR dropped, no final line feed needed
        {"\tk\t=\tv\t\n", {{" k ", " v "}}},      // tabs become blanks, nothing is trimmed
        {"k=old\nk=new\n", {{"k", "new"}}},       // a later line replaces an earlier one
        {"k=1\nk=\n", {{"k", "1"}}},              // an empty text is no entry
        {"=text\n# note = kept\n", {{"", "text"}, {"# note ", " kept"}}},
        {"k=a\\nb \\u0041\n", {{"k", "a\\nb \\u0041"}}}, // no escapes
        {"a=1\r\r\n\n\nb=2\r", {{"a", "1"}, {"b", "2"}}},
        {"", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::map<std::string, std::string> texts = {{"stale", "x"}};
        EXPECT_TRUE(Catalog::parse(dir_.write("c" + std::to_string(i) + ".ctlg", cases[i].text), texts))
            << "case " << i;
        EXPECT_EQ(texts, cases[i].want) << "case " << i;
    }
    std::map<std::string, std::string> texts;
    EXPECT_FALSE(Catalog::parse(dir_.path() + "/missing.ctlg", texts));
}

TEST_F(CatalogTest, Lookups)
{
    const std::string path = dir_.write("en.ctlg", "title=Hello\nx =a=b\nempty=\nnote\n");
    Catalog catalog;
    ASSERT_TRUE(catalog.load(path));
    EXPECT_STREQ(catalog.get("title"), "Hello");
    EXPECT_STREQ(catalog.get("x "), "a=b");
    EXPECT_EQ(catalog.get2("title", "default"), "Hello");
    LogCapture log(dir_.path() + "/log.txt");
    EXPECT_STREQ(catalog.get("empty"), "");
    EXPECT_STREQ(catalog.get("note"), "");
    EXPECT_EQ(catalog.get2("x", "default"), "default");
    const std::string text = log.text();
    EXPECT_NE(text.find("|GUI:error|get(empty) failed, text not found\n"), std::string::npos) << text;
    EXPECT_NE(text.find("|catalog:"), std::string::npos) << text;
    EXPECT_NE(text.find("get(note) failed, text not found\n"), std::string::npos) << text;
    EXPECT_NE(text.find("get2(x) failed, text not found\n"), std::string::npos) << text;
}

TEST_F(CatalogTest, EmptyHandle)
{
    Catalog empty;
    EXPECT_EQ(empty.data(), nullptr);
    LogCapture log(dir_.path() + "/log.txt");
    EXPECT_STREQ(empty.get("k"), "");
    EXPECT_EQ(empty.get2("k", "default"), "default");
    const std::string text = log.text();
    EXPECT_NE(text.find("get(k) failed, no catalog loaded\n"), std::string::npos) << text;
    EXPECT_NE(text.find("get2(k) failed, no catalog loaded\n"), std::string::npos) << text;
    empty.release(); // releasing an empty handle does nothing
    Catalog copy(empty);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST_F(CatalogTest, HandlesShareOneRecordByReferenceCount)
{
    const std::string path = dir_.write("en.ctlg", "k=first\n");
    Catalog a;
    Catalog b;
    ASSERT_TRUE(a.load(path));
    ASSERT_TRUE(b.load(path));
    ASSERT_NE(a.data(), nullptr);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.data()->refs, 2);
    EXPECT_EQ(a.data()->name, path);
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);

    // a held name is never read again, even when the file changed
    qortest::writeFile(path, "k=second\n");
    Catalog c;
    ASSERT_TRUE(c.load(path));
    EXPECT_STREQ(c.get("k"), "first");
    c.release();
    EXPECT_EQ(c.data(), nullptr);

    a.release();
    EXPECT_EQ(b.data()->refs, 1);
    EXPECT_STREQ(b.get("k"), "first");
    b.release();
    EXPECT_EQ(Catalog::loadedCount(), baseline_);

    // after the last release the name is gone: the next load reads the file
    ASSERT_TRUE(a.load(path));
    EXPECT_STREQ(a.get("k"), "second");
    EXPECT_EQ(a.data()->refs, 1);
}

TEST_F(CatalogTest, ReloadingTheHeldNameKeepsTheCount)
{
    const std::string path = dir_.write("en.ctlg", "k=v\n");
    Catalog a;
    ASSERT_TRUE(a.load(path));
    const CatalogData* data = a.data();
    ASSERT_TRUE(a.load(path));
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a.data()->refs, 1);
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);
}

TEST_F(CatalogTest, LoadingAnotherNameLetsGoOfTheFirst)
{
    Catalog a;
    ASSERT_TRUE(a.load(dir_.write("en.ctlg", "k=en\n")));
    ASSERT_TRUE(a.load(dir_.write("de.ctlg", "k=de\n")));
    EXPECT_STREQ(a.get("k"), "de");
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);
}

TEST_F(CatalogTest, FailedLoadKeepsThePreviousCatalog)
{
    const std::string path = dir_.write("en.ctlg", "k=v\n");
    const std::string missing = dir_.path() + "/missing.ctlg";
    Catalog a;
    ASSERT_TRUE(a.load(path));
    LogCapture log(dir_.path() + "/log.txt");
    EXPECT_FALSE(a.load(missing));
    EXPECT_STREQ(a.get("k"), "v");
    EXPECT_EQ(a.data()->refs, 1);
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);
    EXPECT_NE(log.text().find("|GUI:error|not able to load catalog " + missing + "\n"), std::string::npos)
        << log.text();

    Catalog empty;
    EXPECT_FALSE(empty.load(missing));
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_FALSE(empty.load(dir_.path())); // a folder is no catalog
}

TEST_F(CatalogTest, CopiesAndAssignmentsCountEveryHandle)
{
    const std::string en = dir_.write("en.ctlg", "k=en\n");
    const std::string de = dir_.write("de.ctlg", "k=de\n");
    Catalog a;
    Catalog b;
    ASSERT_TRUE(a.load(en));
    ASSERT_TRUE(b.load(de));
    {
        Catalog copy(a);
        EXPECT_EQ(a.data()->refs, 2);
        copy = b; // lets go of en, holds de
        EXPECT_EQ(a.data()->refs, 1);
        EXPECT_EQ(b.data()->refs, 2);
        EXPECT_STREQ(copy.get("k"), "de");
        Catalog& same = copy;
        copy = same; // self-assignment changes nothing
        EXPECT_EQ(b.data()->refs, 2);
        Catalog other(b);
        copy = other; // same record on both sides
        EXPECT_EQ(b.data()->refs, 3);
        copy = Catalog(); // an empty handle empties the copy
        EXPECT_EQ(copy.data(), nullptr);
        EXPECT_EQ(b.data()->refs, 2);
    }
    EXPECT_EQ(b.data()->refs, 1);
    b = a; // de's last handle moves to en: de leaves the table
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);
    EXPECT_EQ(a.data()->refs, 2);
    std::vector<Catalog> many(100, a);
    EXPECT_EQ(a.data()->refs, 102);
    many.clear();
    EXPECT_EQ(a.data()->refs, 2);
}

// Threads load, copy, assign and release handles of a few catalogs at once; every text read is
// the one of its catalog, and at the end the table is as it was.
TEST_F(CatalogTest, ThreadsLoadCopyAssignAndRelease)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(dir_.write("c" + std::to_string(i) + ".ctlg", "id=" + std::to_string(i) + "\nk=v\n"));
    Catalog shared; // read by every thread, changed by none
    ASSERT_TRUE(shared.load(paths[0]));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            dbgLogChannel() = kLogChannelGui;
            Catalog mine;
            Catalog other;
            for (int i = 0; i < 2000; ++i) {
                const int n = (t + i) % 4;
                if (!mine.load(paths[n]) || mine.get2("id", "") != std::to_string(n))
                    ++wrong;
                Catalog copy(mine);
                other = copy;
                if (i % 3 == 0)
                    other = shared;
                Catalog fromShared(shared);
                if (std::string(fromShared.get("id")) != "0")
                    ++wrong;
                copy = other;
                Catalog& same = copy;
                copy = same;
                if (i % 5 == 0)
                    mine.release();
                if (i % 7 == 0)
                    other = Catalog();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared.data()->refs, 1);
    EXPECT_EQ(Catalog::loadedCount(), baseline_ + 1);
}

// The file is read without the table's lock, which only publishes what was read: threads that
// load one new name at once may each read it, but they end on one record that counts them all;
// threads loading other names, large or small, meanwhile get their own.
TEST_F(CatalogTest, FirstLoadsAtOnceShareOneRecord)
{
    std::string large;
    for (int i = 0; large.size() < (size_t(4) << 20); ++i)
        large += "key" + std::to_string(i) + "=" + std::string(40, 't') + "\n";
    const std::string largePath = dir_.write("large.ctlg", large + "id=large\n");
    for (int round = 0; round < 10; ++round) {
        const std::string path = dir_.write("fresh" + std::to_string(round) + ".ctlg", "id=fresh\n");
        constexpr int kThreads = 8;
        std::vector<Catalog> handles(kThreads);
        Catalog big;
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                dbgLogChannel() = kLogChannelGui;
                ++ready;
                while (ready.load() < kThreads + 1)
                    std::this_thread::yield();
                if (!handles[t].load(path) || handles[t].get2("id", "") != "fresh")
                    ++wrong;
            });
        threads.emplace_back([&] {
            ++ready;
            if (round == 0 && (!big.load(largePath) || big.get2("id", "") != "large"))
                ++wrong;
        });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0) << "round " << round;
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(handles[t].data(), handles[0].data()) << "round " << round;
        EXPECT_EQ(handles[0].data()->refs, kThreads) << "round " << round;
    }
}

// A language code names a catalog "<code>.ctlg" only when it is two letters 'a' to 'z'.
TEST(Catalog, LanguageCodes)
{
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {{"de", true}, {"zz", true}, {"DE", false}, {"dE", false},  {"deu", false},
                          {"d", false}, {"", false},  {"d1", false}, {"../", false}, {"`{", false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(isLanguageCode(cases[i].code), cases[i].valid) << "case " << i;
}

} // namespace
} // namespace qorhtml
