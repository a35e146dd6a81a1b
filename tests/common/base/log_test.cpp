/*
 * Tests the log front end in two ways: calls inside this process, and runs of a child program for
 * behaviour that depends on the environment. In-process tests set the global masks and the calling
 * thread's channel, divert the log to a temporary file and match the text read back. Masks and the
 * log stream are shared by the whole process, so a test sets the masks it relies on and puts the
 * stream back to standard error before closing its file. The LogProcess tests pass a scenario name
 * and variables to the child and sort its merged output by line pattern.
 */
#include "common/base/log.h"

#include "common/base/timespec.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace qorhtml;

namespace {

// Whole milliseconds of the monotonic clock, cut to 32 bits. LineFormat cuts the stamp it parses
// to the same width, so the two can be compared.
uint32_t monotonicMs()
{
    const TimeSpec now = monotonicNow();
    return static_cast<uint32_t>(uint64_t(now.sec) * 1000u + uint64_t(now.nsec) / 1000000u);
}

// Scoped diversion of the log into a temporary file.
class Diversion {
public:
    // The file is opened from path_, which is built from dir_, so this depends on the members
    // being declared in that order.
    Diversion() : path_(dir_.path() + "/log.txt"), file_(std::fopen(path_.c_str(), "w"))
    {
        dbgLogSetFile(file_);
    }
    // Runs before the members are destroyed, so the stream is closed while its folder still
    // exists.
    ~Diversion() { finish(); }

    // Ends the diversion and returns what was logged. It may be called again, as the destructor
    // does after a test has called it: the stream is then null and the file is merely read once
    // more.
    std::string finish()
    {
        if (file_) {
            // The log must leave this stream before it is closed, or a later message would go to a
            // closed FILE. Closing also flushes the buffered text, which the read below needs.
            dbgLogSetFile(stderr);
            std::fclose(file_);
            file_ = nullptr;
        }
        return qortest::readFile(path_);
    }

private:
    qortest::TempDir dir_;
    std::string path_;
    FILE* file_;
};

TEST(Log, LineFormat)
{
    struct Case {
        const char* file;
        int channel;
        unsigned level;
        const char* field;
        const char* header;
    };
    // The file field keeps what follows the last slash or backslash, whichever comes later:
    // "a\b/c.cpp" gives "c.cpp", and "dir/" gives an empty name.
    const Case cases[] = {
        {"../src/common/csscache.cpp", 1, 3, "csscache.cpp", "GUICL:error"},
        {"..\\src\\gui\\htmlwidget.cxx", 0, 0, "htmlwidget.cxx", "GUI:emerg"},
        {"bare.cpp", 2, 6, "bare.cpp", "PRT:info"},
        {"dir/", 3, 7, "", "PRTCL:debug"},
        {"a\\b/c.cpp", 0, 1, "c.cpp", "GUI:alert"},
        {"x.cpp", 0, 2, "x.cpp", "GUI:critical"},
        {"x.cpp", 0, 4, "x.cpp", "GUI:warning"},
        {"x.cpp", 0, 5, "x.cpp", "GUI:note"},
    };
    // Initialise first, so that the one-time reading of the environment is over before the masks
    // are set by hand.
    dbgLogInit();
    dbgLogGuiMask = kLogMaskAll;
    dbgLogPrtMask = kLogMaskAll;
    // Groups in order: file, line, process id, seconds, milliseconds, channel and level, message
    // text.
    const std::regex re(R"(^RUZERU\|([^|:]*):(\d+)\|PID (\d+)\|(\d+)\.(\d{3})\|([A-Z]+:[a-z]+)\|(.*)$)");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Diversion diversion;
        dbgLogChannel() = c.channel;
        const uint32_t before = monotonicMs();
        dbgLog(c.file, 42, c.level, "value %d and %s\n", 7, "text");
        const uint32_t after = monotonicMs();
        const auto got = qortest::splitLines(diversion.finish());
        ASSERT_EQ(got.size(), 1u) << "case " << i;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(got[0], m, re)) << "case " << i << ": " << got[0];
        EXPECT_EQ(m[1], c.field) << "case " << i;
        EXPECT_EQ(m[2], "42") << "case " << i;
        EXPECT_EQ(std::stoi(m[3]), getpid()) << "case " << i;
        // A stamp of 12.345 becomes 12 * 1000 + 345 = 12345. The bounds include equality, since
        // all three readings can fall in the same millisecond.
        const uint32_t stamp = uint32_t(std::stoul(m[4]) * 1000 + std::stoul(m[5]));
        EXPECT_LE(before, stamp) << "case " << i;
        EXPECT_LE(stamp, after) << "case " << i;
        EXPECT_EQ(m[6], c.header) << "case " << i;
        EXPECT_EQ(m[7], "value 7 and text") << "case " << i;
    }
}

TEST(Log, MasksChooseLevelsPerChannel)
{
    struct Case {
        int gui;
        int prt;
        int channel;
        unsigned level;
        bool written;
    };
    // Bit n of a mask lets level n through: mask 8 is bit 3, so level 3 is written and level 4 is
    // not. Channels 0 and 1 follow the gui mask, 2 and 3 the prt mask. A mask of -1 has all 32
    // bits set, so level 31 passes, while level 32 has no bit and is refused.
    const Case cases[] = {
        {255, 0, 0, 7, true},     {255, 0, 1, 0, true},  {255, 0, 2, 3, false},     {255, 0, 3, 3, false},
        {0, 255, 2, 5, true},     {0, 255, 3, 6, true},  {0, 255, 0, 3, false},     {0, 255, 1, 3, false},
        {8, 8, 1, 3, true},       {8, 8, 1, 4, false},   {8, 8, 3, 3, true},        {0, 0, 0, 0, false},
        {-1, 0, 0, 31, true},     {-1, 0, 0, 32, false}, {255, 255, 0, 100, false}, {255, 255, 4, 0, false},
        {255, 255, -1, 0, false}, // invalid channels: nothing in the log file
    };
    dbgLogInit();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        dbgLogGuiMask = cases[i].gui;
        dbgLogPrtMask = cases[i].prt;
        dbgLogChannel() = cases[i].channel;
        Diversion diversion;
        dbgLog("m.cpp", 1, cases[i].level, "x\n");
        EXPECT_EQ(!diversion.finish().empty(), cases[i].written) << "case " << i;
        // a caller that skips its arguments when no line is wanted loses none: an invalid channel
        // is wanted, dbgLog reports it
        const bool valid = cases[i].channel >= 0 && cases[i].channel <= 3;
        EXPECT_EQ(dbgLogWanted(cases[i].level), cases[i].written || !valid) << "case " << i;
    }
}

// The caller ends its format with "\n": the front end adds none of its own.
TEST(Log, AddsNoNewline)
{
    dbgLogInit();
    dbgLogGuiMask = kLogMaskAll;
    dbgLogChannel() = kLogChannelGui;
    Diversion diversion;
    dbgLog("a.cpp", 1, kLogInfo, "first ");
    dbgLog("a.cpp", 2, kLogInfo, "second");
    const std::string text = diversion.finish();
    // The whole text has to match, so both messages stand on one physical line, each with its own
    // header and with nothing between or after them.
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(^RUZERU\|a\.cpp:1\|PID \d+\|\d+\.\d{3}\|GUI:info\|first )"
                                          R"(RUZERU\|a\.cpp:2\|PID \d+\|\d+\.\d{3}\|GUI:info\|second$)")))
        << text;
}

TEST(Log, ChannelIsPerThread)
{
    dbgLogChannel() = 2;
    // Starts at 0 so that the -1 expected below can only have come from the new thread, whose
    // channel is not inherited from this one.
    int other = 0;
    std::thread([&] { other = dbgLogChannel(); }).join();
    EXPECT_EQ(other, -1);
    EXPECT_EQ(dbgLogChannel(), 2);
}

// The scoped channel nests and puts the earlier channel back on every way out, a throw included.
TEST(Log, ScopedChannelRestoresOnEveryExit)
{
    // A starting value unlike both scoped channels, so that a missing restore shows.
    dbgLogChannel() = -1;
    {
        ScopedLogChannel outer(kLogChannelGuiClient);
        EXPECT_EQ(dbgLogChannel(), kLogChannelGuiClient);
        try {
            ScopedLogChannel inner(kLogChannelPrtClient);
            EXPECT_EQ(dbgLogChannel(), kLogChannelPrtClient);
            // Unwinding destroys inner before the handler runs, so the check after the try block
            // already sees outer's channel.
            throw 1;
        } catch (int) {
        }
        EXPECT_EQ(dbgLogChannel(), kLogChannelGuiClient);
        // The scope covers only the thread that opened it: a thread started inside it still begins
        // at -1.
        int other = 0;
        std::thread([&] { other = dbgLogChannel(); }).join();
        EXPECT_EQ(other, -1);
    }
    EXPECT_EQ(dbgLogChannel(), -1);
}

// Concurrent first calls initialise exactly once.
TEST(Log, InitialisationRace)
{
    // Holds the threads back until all are created, so that their first calls overlap as much as
    // possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            // Another test may have initialised the log in this process already, so nothing is
            // counted here. RacingFirstCallsInitialiseOnce counts the announcements in a fresh
            // process.
            dbgLogInit();
            dbgLogChannel() = 0;
            dbgLog("race.cpp", 1, kLogDebug, "x\n");
        });
    go = true;
    for (auto& t : threads)
        t.join();
}

// Eight threads log while the log file is swapped and each old stream closed:
// every line lands whole in one of the files.
TEST(Log, SwappingTheStreamKeepsLinesWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 1500;
    dbgLogInit();
    dbgLogGuiMask = kLogMaskAll;
    qortest::TempDir dir;
    std::vector<std::string> paths;
    // Names are numbered from log0.txt by the count of paths so far. Only the main thread calls
    // this, so paths needs no lock.
    auto openNext = [&] {
        paths.push_back(dir.path() + "/log" + std::to_string(paths.size()) + ".txt");
        return std::fopen(paths.back().c_str(), "w");
    };
    FILE* current = openNext();
    dbgLogSetFile(current);

    // Lets the swapping loop stop once the writers are done. The limit of 2000 paths ends it
    // earlier if they are slow.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &finished] {
            dbgLogChannel() = kLogChannelGui;
            for (int i = 0; i < kLines; ++i)
                dbgLog("src/common/worker.cpp", 10 + t, kLogInfo, "thread %d line %d\n", t, i);
            ++finished;
        });
    while (finished < kThreads && paths.size() < 2000) {
        FILE* next = openNext();
        // Set the new stream first, then close the old one. The test relies on no thread still
        // writing to the old stream once this call has returned.
        dbgLogSetFile(next);
        std::fclose(current); // the owner closes the old stream once another is set
        current = next;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Join before leaving the last file: if the loop ended at its path limit, threads may still be
    // logging, and their lines would go to standard error and be missing from the count.
    for (auto& t : threads)
        t.join();
    dbgLogSetFile(stderr);
    std::fclose(current);

    const std::regex re(
        R"(^RUZERU\|worker\.cpp:(\d+)\|PID \d+\|\d+\.\d{3}\|GUI:info\|thread (\d) line (\d+)$)");
    // The set counts distinct lines and total counts all of them. Both must be 8 * 1500 = 12000,
    // which rules out lost lines as well as repeated ones.
    std::set<std::pair<int, int>> seen;
    std::size_t total = 0;
    for (const std::string& path : paths) {
        for (const std::string& line : qortest::splitLines(qortest::readFile(path))) {
            ++total;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, re)) << path << ": " << line;
            const int t = std::stoi(m[2]);
            // The header's line number depends on the thread, so a header joined to another
            // thread's text is caught here.
            EXPECT_EQ(std::stoi(m[1]), 10 + t);
            seen.insert({t, std::stoi(m[3])});
        }
    }
    EXPECT_EQ(total, std::size_t(kThreads * kLines));
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kLines));
    // At least one swap must have taken place while the threads ran, or the test would have shown
    // nothing about swapping.
    EXPECT_GT(paths.size(), 1u);
}

// Scenarios that need a fresh process (the environment is read once) run in log_child.
qortest::ProcessResult runChildProcess(const std::string& env, const std::string& scenario)
{
    // Both mask variables are removed first, so that settings of the calling shell cannot leak in.
    // The env text is pasted into the command as it is, so values with blanks or paths bring their
    // own quotes. Standard error is merged into the captured output, because notices and
    // undiverted log lines go there.
    return qortest::runCommand("env -u GUI_LOGMASK -u PRT_LOGMASK " + env + " " +
                               qortest::programCommand(QOR_LOG_CHILD) + " " + scenario + " 2>&1");
}

// For tests that judge the output alone; the exit status is dropped.
std::string runChild(const std::string& env, const std::string& scenario)
{
    return runChildProcess(env, scenario).out;
}

TEST(LogProcess, EnvironmentMasks)
{
    struct Case {
        std::string env;
        std::string announced; // "gui/prt" or "" for no announcement
        std::set<std::string> written;
    };
    // Reading a mask stops at the first character that is no digit: "12x" gives 12, which is bits
    // 2 and 3, and "abc" gives 0. A leading blank is skipped, and a number too large for an int
    // becomes 2147483647. With neither variable set there is no announcement and no message is
    // written.
    const Case cases[] = {
        {"", "", {}},
        {"GUI_LOGMASK=255",
         "255/0",
         {"c0 l0", "c0 l1", "c0 l2", "c0 l3", "c0 l4", "c0 l5", "c0 l6", "c0 l7", "c1 l0", "c1 l1", "c1 l2",
          "c1 l3", "c1 l4", "c1 l5", "c1 l6", "c1 l7"}},
        {"PRT_LOGMASK=8", "0/8", {"c2 l3", "c3 l3"}},
        {"GUI_LOGMASK=abc PRT_LOGMASK=12x", "0/12", {"c2 l2", "c2 l3", "c3 l2", "c3 l3"}},
        {"GUI_LOGMASK=' 1' PRT_LOGMASK=", "1/0", {"c0 l0", "c1 l0"}},
        {"GUI_LOGMASK=99999999999",
         "2147483647/0",
         {"c0 l0", "c0 l1", "c0 l2", "c0 l3", "c0 l4", "c0 l5", "c0 l6", "c0 l7", "c1 l0", "c1 l1", "c1 l2",
          "c1 l3", "c1 l4", "c1 l5", "c1 l6", "c1 l7"}},
    };
    const std::regex announce(
        R"(^DBGLOG <PID \d+>: Use stderr for logging \(GUI_LOGMASK=(-?\d+), PRT_LOGMASK=(-?\d+)\)$)");
    const std::regex logLine(R"(^RUZERU\|child\.cpp:5\|PID \d+\|\d+\.\d{3}\|[A-Z]+:[a-z]+\|(c\d l\d)$)");
    const std::regex invalid(R"(^DBGLOG <PID \d+>: Invalid log channel -1 !!!$)");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Announcements are appended, so a second one would give "255/0255/0" and fail the
        // comparison.
        std::string announced;
        std::set<std::string> written;
        int invalidNotices = 0;
        for (const std::string& line : qortest::splitLines(runChild(cases[i].env, "levels"))) {
            std::smatch m;
            if (std::regex_match(line, m, announce))
                announced += m[1].str() + "/" + m[2].str();
            else if (std::regex_match(line, m, logLine))
                written.insert(m[1]);
            else if (std::regex_match(line, invalid))
                ++invalidNotices;
        }
        EXPECT_EQ(announced, cases[i].announced) << "case " << i;
        EXPECT_EQ(written, cases[i].written) << "case " << i;
        // The scenario ends with one message on channel -1, which is reported whatever the masks
        // are.
        EXPECT_EQ(invalidNotices, 1) << "case " << i;
    }
}

TEST(LogProcess, DivertedLogKeepsNoticesOnStandardError)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/diverted.txt";
    // Mask 64 is bit 6, the info level, so the child's valid message passes. The child opens the
    // file named by QOR_LOG_PATH itself.
    const auto out = qortest::splitLines(runChild("GUI_LOGMASK=64 QOR_LOG_PATH='" + path + "'", "setfile"));
    const auto file = qortest::splitLines(qortest::readFile(path));
    ASSERT_EQ(file.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        file[0], std::regex(R"(^RUZERU\|f\.cpp:3\|PID \d+\|\d+\.\d{3}\|GUI:info\|to the file$)")))
        << file[0];
    int announcements = 0, notices = 0;
    for (const std::string& line : out) {
        announcements += std::regex_match(
            line,
            std::regex(R"(^DBGLOG <PID \d+>: Use stderr for logging \(GUI_LOGMASK=64, PRT_LOGMASK=0\)$)"));
        // The message on channel 7 is dropped, but its notice appears on standard error although
        // the log was diverted at that moment.
        notices += std::regex_match(line, std::regex(R"(^DBGLOG <PID \d+>: Invalid log channel 7 !!!$)"));
        EXPECT_EQ(line.find("to the file"), std::string::npos);
    }
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(notices, 1);
}

// A back end starts only when no mask variable is set, sees every message of a valid channel
// before the mask test, and leaves what it declines to the text line with its arguments intact.
TEST(LogProcess, BackEndComesBeforeTheMasks)
{
    struct Case {
        std::string env;
        std::vector<std::string> lines;
    };
    // The three cases separate starting from being offered messages. Without variables the back
    // end starts, but both masks are 0, so the declined message leaves no text line. With mask 64
    // it does not start, is still offered both messages, and the declined one is written as text.
    // An empty PRT_LOGMASK counts as set: it prevents the start, yet its mask is 0.
    const Case cases[] = {
        {"",
         {"backend started", "backend took 1 b.cpp:1 level 6: client 1",
          "backend declined 0 b.cpp:2 level 6: server two", "DBGLOG <PID>: Invalid log channel -1 !!!"}},
        {"GUI_LOGMASK=64",
         {"DBGLOG <PID>: Use stderr for logging (GUI_LOGMASK=64, PRT_LOGMASK=0)",
          "backend took 1 b.cpp:1 level 6: client 1", "backend declined 0 b.cpp:2 level 6: server two",
          "RUZERU|b.cpp:2|PID|T|GUI:info|server two", "DBGLOG <PID>: Invalid log channel -1 !!!"}},
        {"PRT_LOGMASK=",
         {"DBGLOG <PID>: Use stderr for logging (GUI_LOGMASK=0, PRT_LOGMASK=0)",
          "backend took 1 b.cpp:1 level 6: client 1", "backend declined 0 b.cpp:2 level 6: server two",
          "DBGLOG <PID>: Invalid log channel -1 !!!"}},
    };
    const std::regex pid(R"(PID \d+)");
    // Expects the process id to be replaced by "PID" already, so the pid replacement has to be
    // applied first, as the nested calls below do.
    const std::regex clock(R"(^(RUZERU\|[^|]*\|PID\|)\d+\.\d{3}\|)");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const qortest::ProcessResult child = runChildProcess(cases[i].env, "backend");
        // The child returns a different nonzero status for each step that can fail, so the value
        // tells which one did.
        EXPECT_EQ(child.status, 0) << "case " << i << ": " << child.out;
        std::vector<std::string> lines;
        for (const std::string& line : qortest::splitLines(child.out)) {
            // Keeps the lines that begin with a known prefix, in their order, with process id and
            // time replaced because they differ from run to run.
            if (line.rfind("backend ", 0) == 0 || line.rfind("DBGLOG ", 0) == 0 ||
                line.rfind("RUZERU|", 0) == 0)
                lines.push_back(std::regex_replace(std::regex_replace(line, pid, "PID"), clock, "$1T|"));
        }
        EXPECT_EQ(lines, cases[i].lines) << "case " << i;
    }
}

TEST(LogProcess, RacingFirstCallsInitialiseOnce)
{
    const qortest::ProcessResult child = runChildProcess("GUI_LOGMASK=64", "race");
    EXPECT_EQ(child.status, 0) << child.out;
    const std::regex announce(
        R"(^DBGLOG <PID \d+>: Use stderr for logging \(GUI_LOGMASK=64, PRT_LOGMASK=0\)$)");
    const std::regex logLine(R"(^RUZERU\|race\.cpp:7\|PID \d+\|\d+\.\d{3}\|GUI:info\|thread (\d)$)");
    int announcements = 0;
    std::set<std::string> threads;
    for (const std::string& line : qortest::splitLines(child.out)) {
        std::smatch m;
        announcements += std::regex_match(line, announce);
        if (std::regex_match(line, m, logLine))
            threads.insert(m[1]);
    }
    EXPECT_EQ(announcements, 1) << child.out;
    // All eight messages must appear. A thread that got past initialisation before the masks were
    // set would have had its message dropped.
    EXPECT_EQ(threads.size(), 8u) << child.out;
}

} // namespace
