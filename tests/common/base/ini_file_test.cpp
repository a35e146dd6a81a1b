#include "common/base/ini_file.h"

#include "common/base/string_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Map = std::map<std::string, std::string>;

// Names in a folder, "." and ".." left out.
std::set<std::string> listFolder(const std::string& path)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

IniFile readText(const qortest::TempDir& dir, const std::string& text)
{
    return IniFile(dir.write("settings.ini", text));
}

TEST(IniFile, ReadsKeyLinesAsWritten)
{
    qortest::TempDir dir;
    const IniFile ini = readText(dir, "[a]\nx = 1 \n;c\ny=2\n");
    EXPECT_EQ(ini.errorLine, 0);
    EXPECT_EQ(ini.get("a", "x", "-"), "1");
    EXPECT_EQ(ini.get("a", "y", "-"), "2");
    EXPECT_EQ(ini.section("a"), "x = 1 \ny=2\n");
    EXPECT_EQ(ini.sections.size(), 1u);
}

TEST(IniFile, Reading)
{
    struct Case {
        std::string text;
        Map sections;
        int errorLine;
    };
    const Case cases[] = {
        {"", {}, 0},
        {"\n\n   \n; only comments\n", {}, 0},
        // bad lines: the first one's number counts blank and comment lines; reading goes on
        {"\n;c\nk=v\n[a]\nnoequals\nx=1\n", {{"a", "x=1\n"}}, 3},
        {"[a]\n\n;c\nnoequals\nbad2\nx=1\n", {{"a", "x=1\n"}}, 4},
        {"[a\nx=1\n", {}, 1},                    // "[" without "]"; no section yet for x
        {"[b]\n[a\nx=1\n", {{"b", "x=1\n"}}, 2}, // the bad header keeps the current section
        {"[]\nx=1\n", {{"", ""}}, 2},            // a key line needs a named section
        // CR removed everywhere, tabs read as blanks, the final line feed supplied
        {"[a]\r\n\tx\t=\t1\r\ny=2", {{"a", "x = 1\ny=2\n"}}, 0},
        {"[a] trailing text\n  k = v  \n", {{"a", "k = v  \n"}}, 0},
        {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", {{"a", "x=1\nz=3\n"}, {"b", "y=2\n"}}, 0},
        {"[A]\nx=1\n[a]\n", {{"A", "x=1\n"}, {"a", ""}}, 0},
        {"[a]\n=v\n==\n", {{"a", "=v\n==\n"}}, 0},
        {"[a]\n;x=1\n  ;y=2\n#z=3\n", {{"a", "#z=3\n"}}, 0},
        {"[a]]\nx=[1]\n", {{"a", "x=[1]\n"}}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir dir;
        const IniFile ini = readText(dir, cases[i].text);
        EXPECT_EQ(ini.sections, cases[i].sections) << "case " << i;
        EXPECT_EQ(ini.errorLine, cases[i].errorLine) << "case " << i;
    }
}

TEST(IniFile, MissingFileAndCreateMode)
{
    qortest::TempDir dir;
    const IniFile missing(dir.path() + "/none.ini");
    EXPECT_EQ(missing.errorLine, -1);
    EXPECT_TRUE(missing.sections.empty());
    EXPECT_EQ(IniFile(dir.path()).errorLine, -1); // a folder is no settings file

    const std::string path = dir.write("exists.ini", "[a]\nx=1\nbad\n");
    const IniFile created(path, 1);
    EXPECT_EQ(created.errorLine, 0);
    EXPECT_TRUE(created.sections.empty());
    EXPECT_EQ(created.path, path);
    EXPECT_EQ(IniFile(path, 0).errorLine, 3);
}

TEST(IniFile, Lookups)
{
    qortest::TempDir dir;
    const IniFile ini = readText(dir, "[a]\nx = 1\n x=2\nlong name = a = b \n\t=empty\n[e]\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"a", "x", "1"}, // the first matching line wins
        {"a", "long name", "a = b"},
        {"a", "", "empty"},
        {"a", "X", "default"},
        {"b", "x", "default"},
        {"e", "x", "default"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.get(cases[i].section, cases[i].key, "default"), cases[i].want) << "case " << i;

    Map values = {{"stale", "entry"}};
    ini.getSection("a", values);
    EXPECT_EQ(values, (Map{{"x ", "1"}, {"x", "2"}, {"long name ", "a = b"}, {"", "empty"}}));
    ini.getSection("missing", values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(ini.section("missing"), "");
}

TEST(IniFile, SetAndRemove)
{
    qortest::TempDir dir;
    IniFile ini = readText(dir, "[a]\nx = 1 \n;c\ny=2\n");
    EXPECT_TRUE(ini.set("a", "x", "3"));
    EXPECT_EQ(ini.section("a"), "y=2\nx=3\n"); // a key set again moves to the end
    ini.remove("a", "y");
    EXPECT_EQ(ini.section("a"), "x=3\n");
    ini.remove("a", "x");
    EXPECT_EQ(ini.sections.count("a"), 0u);

    EXPECT_TRUE(ini.set("new", "k", " spaced value "));
    EXPECT_EQ(ini.section("new"), "k= spaced value \n");
    EXPECT_EQ(ini.get("new", "k", ""), "spaced value");

    // remove also drops lines without "=" and lines with a blank name
    ini.sections["b"] = "keep=1\nno equals\n =blank name\ndrop=2\n";
    ini.remove("b", "drop");
    EXPECT_EQ(ini.section("b"), "keep=1\n");
    ini.remove("missing", "x");
    EXPECT_EQ(ini.sections.size(), 2u);
}

TEST(IniFile, SetRefusesWhatWouldReadBackDifferently)
{
    struct Case {
        std::string section, key, value;
        bool ok;
    };
    const Case cases[] = {
        {"a", "key", "value", true},
        {"a", "key", "a=b=c [x] ;y", true},
        {"a", "key", "", true},
        {"a b", "my key", "v", true},
        {"a", "k;", "v", true},
        {"a", "k[", "v", true},
        {"a", "key", "two\nlines", false},
        {"a", "key", "cr\r", false},
        {"a", "key", std::string("nul\0x", 5), false},
        {"a", "k\ney", "v", false},
        {"a", "k=ey", "v", false},
        {"a", "[key", "v", false},
        {"a", "  [key", "v", false}, // leading blanks are dropped when read
        {"a", ";key", "v", false},
        {"a", "\t;key", "v", false},
        {"a", "k\tey", "v", false}, // a tab reads back as a blank
        {"a", "", "v", false},
        {"a", "   ", "v", false},
        {"", "key", "v", false},
        {"a]b", "key", "v", false},
        {"a\nb", "key", "v", false},
        {std::string("a\0b", 3), "key", "v", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir dir;
        IniFile ini(dir.path() + "/s.ini", 1);
        ini.sections["a"] = "old=1\n";
        const Map before = ini.sections;
        EXPECT_EQ(ini.set(cases[i].section, cases[i].key, cases[i].value), cases[i].ok) << "case " << i;
        if (!cases[i].ok) {
            EXPECT_EQ(ini.sections, before) << "case " << i;
            continue;
        }
        ASSERT_TRUE(ini.save()) << "case " << i;
        const IniFile back(ini.path);
        EXPECT_EQ(back.errorLine, 0) << "case " << i;
        EXPECT_EQ(back.sections, ini.sections) << "case " << i;
        EXPECT_EQ(back.get(cases[i].section, qorhtml::trim(cases[i].key), "missing"),
                  qorhtml::trim(cases[i].value))
            << "case " << i;
    }
}

TEST(IniFile, SaveWritesSectionsInNameOrder)
{
    qortest::TempDir dir;
    IniFile ini(dir.path() + "/out.ini", 1);
    ini.sections["b"] = "k=v\n";
    ini.sections["a"] = "";
    ini.sections["c"] = "no=final line feed";
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(qortest::readFile(ini.path), "[a]\n\n[b]\nk=v\n\n[c]\nno=final line feed\n\n");
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"out.ini"}));
    EXPECT_EQ(ini.sections.size(), 3u); // the object is unchanged
}

TEST(IniFile, SaveReplacesTheFileWholeAndKeepsItsMode)
{
    qortest::TempDir dir;
    const std::string path = dir.write("s.ini", "[a]\nold=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // a reader that opened the old file keeps reading the old text: the new one was renamed over it
    const int oldFd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(oldFd, 0);
    IniFile ini(path);
    ASSERT_TRUE(ini.set("a", "new", "2"));
    ASSERT_TRUE(ini.save());
    char buffer[64] = {};
    EXPECT_EQ(::pread(oldFd, buffer, sizeof buffer - 1, 0), 10);
    EXPECT_STREQ(buffer, "[a]\nold=1\n");
    ::close(oldFd);
    EXPECT_EQ(qortest::readFile(path), "[a]\nold=1\nnew=2\n\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"s.ini"}));
}

TEST(IniFile, SaveThroughALinkKeepsTheLink)
{
    qortest::TempDir dir;
    const std::string real = dir.write("real.ini", "[a]\nx=1\n");
    const std::string link = dir.path() + "/link.ini";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    IniFile ini(link);
    ASSERT_TRUE(ini.set("a", "x", "2"));
    ASSERT_TRUE(ini.save());
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(qortest::readFile(real), "[a]\nx=2\n\n");
}

// A save through a link that leads nowhere, in a loop or to something other than a regular file fails
// and leaves the link as it was; so does a save to a pipe or a folder. An ordinary file and a link to
// one are saved.
TEST(IniFile, SaveOnlyReplacesRegularFiles)
{
    qortest::TempDir dir;
    const std::string real = dir.write("real.ini", "[a]\nx=1\n");
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/folder").c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* linkTo; // null: no link, the name itself
        bool saved;
    } cases[] = {
        {"real.ini", nullptr, true},          {"link.ini", "real.ini", true},
        {"new.ini", nullptr, true},           {"dangling.ini", "missing.ini", false},
        {"loop.ini", "loop.ini", false},      {"fifo-link.ini", "fifo", false},
        {"folder-link.ini", "folder", false}, {"fifo", nullptr, false},
        {"folder", nullptr, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir.path() + "/" + cases[i].name;
        if (cases[i].linkTo) {
            ASSERT_EQ(::symlink(cases[i].linkTo, path.c_str()), 0) << "case " << i;
        }
        struct stat before;
        const bool existed = ::lstat(path.c_str(), &before) == 0;
        IniFile ini(path, 1);
        ASSERT_TRUE(ini.set("a", "x", std::to_string(i))) << "case " << i;
        EXPECT_EQ(ini.save(), cases[i].saved) << "case " << i;
        struct stat after;
        ASSERT_EQ(::lstat(path.c_str(), &after), 0) << "case " << i;
        if (existed) {
            // a link stays a link, a pipe a pipe, a folder a folder
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "case " << i;
        }
        if (cases[i].saved) {
            EXPECT_EQ(IniFile(path).get("a", "x", ""), std::to_string(i)) << "case " << i;
        }
    }
    EXPECT_EQ(qortest::readFile(real), "[a]\nx=1\n\n");
    // nothing beside them: no temporary file stayed
    EXPECT_EQ(listFolder(dir.path()),
              (std::set<std::string>{"real.ini", "link.ini", "new.ini", "dangling.ini", "loop.ini", "fifo",
                                     "fifo-link.ini", "folder", "folder-link.ini"}));
}

// A save killed part-way (the file size limit's signal) leaves its temporary file; the next save
// takes it over, and it is gone afterwards.
TEST(IniFile, TemporaryFileOfAKilledSaveDoesNotSurvive)
{
    qortest::TempDir dir;
    const std::string oldText = "[a]\nx=1\n";
    const std::string path = dir.write("s.ini", oldText);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        IniFile ini(path);
        ini.set("a", "long", std::string(4000, 'v'));
        ini.save();
        ::_exit(0); // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    EXPECT_EQ(qortest::readFile(path), oldText);
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"s.ini", ".s.ini.tmp"}));
    IniFile ini(path);
    ASSERT_TRUE(ini.set("a", "x", "2"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(qortest::readFile(path), "[a]\nx=2\n\n");
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"s.ini"}));
}

// Savers of one file take turns: every save leaves one whole text, never a mix, and no temporary file.
TEST(IniFile, ConcurrentSavesLeaveOneWholeFile)
{
    qortest::TempDir dir;
    const std::string path = dir.write("s.ini", "");
    std::vector<std::thread> savers;
    for (int t = 0; t < 4; ++t)
        savers.emplace_back([&path, t] {
            IniFile ini(path, 1);
            ini.set("a", "who", std::string(5000, char('a' + t)));
            for (int round = 0; round < 20; ++round)
                EXPECT_TRUE(ini.save());
        });
    for (std::thread& saver : savers)
        saver.join();
    const std::string who = IniFile(path).get("a", "who", "");
    ASSERT_EQ(who.size(), 5000u);
    EXPECT_EQ(who, std::string(5000, who[0]));
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"s.ini"}));
}

// Lowers the file size limit of this process, so that writes fail part-way whoever runs the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_;
    void (*oldHandler_)(int);
};

TEST(IniFile, FailedSaveLeavesTheOldFileIntact)
{
    qortest::TempDir dir;
    const std::string oldText = "[a]\nx=1\n";
    const std::string path = dir.write("s.ini", oldText);
    IniFile ini(path);
    ASSERT_TRUE(ini.set("a", "long", std::string(4000, 'v')));
    {
        FileSizeLimit limit(1000); // the write stops after 1000 bytes
        EXPECT_FALSE(ini.save());
    }
    EXPECT_EQ(qortest::readFile(path), oldText);
    EXPECT_EQ(listFolder(dir.path()), (std::set<std::string>{"s.ini"}));
    EXPECT_TRUE(ini.save()); // the limit is gone: the same object saves
    EXPECT_EQ(IniFile(path).get("a", "long", ""), std::string(4000, 'v'));
}

TEST(IniFile, SaveFailsWhereNoFileCanBeMade)
{
    qortest::TempDir dir;
    const std::string notAFolder = dir.write("plain", "x");
    IniFile ini(notAFolder + "/s.ini", 1);
    ASSERT_TRUE(ini.set("a", "x", "1"));
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(qortest::readFile(notAFolder), "x");
}

// Permission bits stop no one running as root (as CI does), so the save runs in a child process
// that gives root up first and becomes the unprivileged user 65534 (nobody); any other user keeps
// its own rights, which the folder denies all the same.
TEST(IniFile, SaveFailsInAReadOnlyFolder)
{
    qortest::TempDir dir;
    const std::string path = dir.write("ro/s.ini", "[a]\nx=1\n");
    // the child may reach the folder and read the file, and write neither
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod((dir.path() + "/ro").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        if (::access(path.c_str(), R_OK) != 0)
            ::_exit(5);
        IniFile ini(path);
        if (!ini.set("a", "x", "2"))
            ::_exit(4);
        ::_exit(ini.save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ::chmod((dir.path() + "/ro").c_str(), 0700);
    if (WEXITSTATUS(status) == 5)
        GTEST_SKIP() << "user 65534 cannot reach " << path << ": a folder above it is closed to others";
    // 1: the save went through; 3: root could not be given up; 4: the file was not read
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(qortest::readFile(path), "[a]\nx=1\n");
}

TEST(IniFile, ReadingIsLinearInLongAndManyLines)
{
    qortest::TempDir dir;
    std::string text = "[a]\n";
    for (int i = 0; i < 200000; ++i)
        text += "k" + std::to_string(i) + "=v\n";
    text += "[b]\nlong=" + std::string(4000000, 'x') + "\n";
    const IniFile ini = readText(dir, text);
    EXPECT_EQ(ini.errorLine, 0);
    EXPECT_EQ(ini.get("a", "k199999", ""), "v");
    EXPECT_EQ(ini.get("b", "long", "").size(), 4000000u);
}

} // namespace
