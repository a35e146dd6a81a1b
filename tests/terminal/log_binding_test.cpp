#include "terminal/log_binding.h"

#include "common/base/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace qorhtml;

namespace {

// Start-up runs once per process: every case runs this binary again as a child, which installs
// the binding (QOR_BINDING_LIBRARY, or the built-in path with QOR_BINDING_MODE=default) and logs
// the fixed script below.
void logScript()
{
    // The channel is a setting of the calling thread and stays in force until the next assignment,
    // so each group of messages below is preceded by its own.
    dbgLogChannel() = kLogChannelGuiClient;
    dbgLog("src/gui/ui_remote.cpp", 11, kLogInfo, "gui %s\n", "info");
    // Level 9 lies outside the range 0 to 7. The library is expected to get it as level 0, and no
    // mask used in these tests lets it through as a text line.
    dbgLog("src/gui/ui_remote.cpp", 12, 9, "gui level %d\n", 9);
    dbgLogChannel() = kLogChannelPrtClient;
    for (unsigned level = 0; level < 8; ++level)
        dbgLog("src/prt/lp_remote.cpp", 20 + int(level), level, "prt l%u\n", level);
    dbgLog("src/prt/lp_remote.cpp", 29, 9, "prt level %d\n", 9);
    // the server-side channels have no handle in the library
    dbgLogChannel() = kLogChannelGui;
    dbgLog("src/gui/ui_api.cpp", 30, kLogInfo, "gui server\n");
    dbgLogChannel() = kLogChannelPrt;
    dbgLog("src/prt/htmlprint.cpp", 31, kLogInfo, "prt server\n");
    // a thread that never entered an entry point
    std::thread([] { dbgLog("src/gui/task_queue.cpp", 40, kLogError, "outside\n"); }).join();
}

// The pattern in ThreadsWriteWholeLines reads the thread number as a single digit, so this must
// stay at 10 or below.
constexpr int kThreads = 4;
constexpr int kMessagesPerThread = 200;

// Entry points of several threads log at once: the library is called without the log lock.
void logFromThreads()
{
    std::vector<std::thread> threads;
    // Even threads log as the GUI client and odd ones as the printer client. The thread number
    // also serves as the source line, so each line received can be checked against its sender.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            dbgLogChannel() = t % 2 ? kLogChannelPrtClient : kLogChannelGuiClient;
            for (int i = 0; i < kMessagesPerThread; ++i)
                dbgLog("src/gui/worker.cpp", t, kLogDebug, "thread %d message %d\n", t, i);
        });
    // Joining here makes sure that all 800 messages have been logged before the child goes on to
    // exit.
    for (std::thread& thread : threads)
        thread.join();
}

// In a normal run of the whole binary this case skips itself. As a child it reports failed
// expectations through the exit status, which the parent checks first.
TEST(LogBindingChild, Run)
{
    if (!std::getenv("QOR_BINDING_CHILD"))
        GTEST_SKIP() << "runs only as a child of the LogBinding tests";
    // The parent picks this number out of the child's output to mask it in the log lines. The
    // flush sends it off before the binding is installed, so it is not lost in the buffer if the
    // child dies there.
    std::printf("binding child pid %d\n", int(getpid()));
    std::fflush(stdout);
    const char* library = std::getenv("QOR_BINDING_LIBRARY");
    // A string must not be built from a null pointer, so an unset variable becomes the empty mode,
    // which installs the given library and logs the script.
    const std::string mode = std::getenv("QOR_BINDING_MODE") ? std::getenv("QOR_BINDING_MODE") : "";
    if (mode == "default") {
        // Called without a path although QOR_BINDING_LIBRARY is set as well, which shows that the
        // variable has no influence on the built-in path.
        EXPECT_TRUE(qorterminal::installLogBinding());
    } else if (mode == "threads") {
        EXPECT_TRUE(qorterminal::installLogBinding(library));
        logFromThreads();
        // Returns before the script, so the output holds nothing but the threads' messages and no
        // complaint about an invalid channel.
        return;
    } else if (mode == "late") {
        dbgLogChannel() = kLogChannelGuiClient;
        // This first message triggers the start-up of the logging, after which the installation
        // below has to be refused. The script still runs, to show that nothing reaches the library
        // afterwards.
        dbgLog("src/gui/ui_remote.cpp", 10, kLogInfo, "before the binding\n");
        EXPECT_FALSE(qorterminal::installLogBinding(library));
    } else {
        EXPECT_TRUE(qorterminal::installLogBinding(library));
    }
    logScript();
}

struct ChildRun {
    int status = -1;
    std::vector<std::string> err; // standard error, normalised (see below)
    std::vector<std::string> out; // the lines the library stand-in wrote
};

std::string selfPath()
{
    char self[4096];
    // readlink does not terminate its result. Reading one byte less than the buffer holds leaves
    // room for the zero written at index n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    self[n] = '\0';
    return self;
}

// The child's own process number becomes "*", the clock field of text lines "T" and addresses
// "ADDR": everything else is compared as written.
std::vector<std::string> normalise(const std::string& text, const std::string& pid)
{
    // Expects the process number to be masked already, so it has to be applied after the loop that
    // does this. For example "RUZERU|a.cpp:1|PID *|12.345|" becomes "RUZERU|a.cpp:1|PID *|T|".
    const std::regex clock(R"(^(RUZERU\|[^|]*\|PID \*\|)\d+\.\d{3}\|)");
    const std::regex address(R"(0x[0-9a-f]+)");
    std::vector<std::string> lines;
    for (std::string line : qortest::splitLines(text)) {
        // The offset 4 skips "PID ", so only the digits are replaced. An empty number must be kept
        // out: the search would then find the same "PID " again after every replacement and never
        // end.
        for (std::size_t at = line.find("PID " + pid); !pid.empty() && at != std::string::npos;
             at = line.find("PID " + pid, at))
            line.replace(at + 4, pid.size(), "*");
        line = std::regex_replace(line, clock, "$1T|");
        // A null pointer printed as "(nil)" does not match the pattern and stays visible, which
        // lets a case tell the missing symbol from those that were found.
        lines.push_back(std::regex_replace(line, address, "ADDR"));
    }
    return lines;
}

ChildRun runChild(const std::string& env, const std::string& library, const std::string& mode = "")
{
    // Both files live in this directory, so they have to be read before the function returns.
    qortest::TempDir dir;
    const std::string errPath = dir.path() + "/stderr.txt";
    const std::string outPath = dir.path() + "/liblog.txt";
    // The command goes through a shell, so env has to arrive quoted where needed, and the paths
    // must not contain a single quote. The -u options drop settings inherited from the caller's
    // environment; the assignments in env come after them and therefore win.
    const qortest::ProcessResult r = qortest::runCommand(
        "env -u GUI_LOGMASK -u PRT_LOGMASK -u LIBLOG_STUB_VERSION -u LIBLOG_STUB_FAIL " + env +
        " LIBLOG_STUB_OUT='" + outPath + "' QOR_BINDING_CHILD=1 QOR_BINDING_LIBRARY='" + library +
        "' QOR_BINDING_MODE='" + mode + "' " + qortest::programCommand(selfPath()) +
        " --gtest_filter=LogBindingChild.Run 2>'" + errPath + "'");
    ChildRun run;
    run.status = r.status;
    std::smatch m;
    // Without a match the number is passed on as empty and the lines keep their real process
    // numbers, so the comparison fails visibly.
    const bool found = std::regex_search(r.out, m, std::regex(R"(binding child pid (\d+))"));
    run.err = normalise(qortest::readFile(errPath), found ? m[1].str() : std::string());
    run.out = qortest::splitLines(qortest::readFile(outPath));
    // The child's own test report goes to standard output. Adding it here makes it appear in the
    // parent's failure message.
    if (r.status != 0)
        run.err.push_back("child output: " + r.out);
    return run;
}

// Caused by the last message of the script, logged by a thread that never chose a channel. It
// closes the expected list of each case that runs the script.
const std::string kInvalid = "DBGLOG <PID *>: Invalid log channel -1 !!!";

std::string notice(const std::string& text)
{
    return "DBGLOG <PID *>: " + text;
}

std::string found(const std::string& library, const std::string& version)
{
    return notice("Found liblog (" + library + "), version: " + version + ".");
}

// A handle of -1 stands for a refused channel; other values count as opened. init("GUICL", 0) ends
// in "liblog initialization for GUICL successful."
std::string init(const std::string& name, int handle)
{
    return notice("LogAPI_Init2(\"" + name + "\") returned " + std::to_string(handle) +
                  ", liblog initialization for " + name + (handle == -1 ? " failed." : " successful."));
}

// What the library stand-in receives of the script: levels 0-7 as 1-8, level 9 as 0.
std::vector<std::string> libraryLines(int guiHandle, int prtHandle)
{
    // Each line reads handle|level|file:line|text. A negative handle means that the channel was
    // refused and contributes no lines. With prtHandle 1, level 6 gives
    // "1|7|src/prt/lp_remote.cpp:26|prt l6". Messages on the server channels and from the outside
    // thread are left out, as the library must not see them.
    std::vector<std::string> lines;
    if (guiHandle >= 0) {
        const std::string h = std::to_string(guiHandle);
        lines.push_back(h + "|7|src/gui/ui_remote.cpp:11|gui info");
        lines.push_back(h + "|0|src/gui/ui_remote.cpp:12|gui level 9");
    }
    if (prtHandle >= 0) {
        const std::string h = std::to_string(prtHandle);
        for (int level = 0; level < 8; ++level)
            lines.push_back(h + "|" + std::to_string(level + 1) + "|src/prt/lp_remote.cpp:" +
                            std::to_string(20 + level) + "|prt l" + std::to_string(level));
        lines.push_back(h + "|0|src/prt/lp_remote.cpp:29|prt level 9");
    }
    return lines;
}

struct Case {
    const char* what;
    // Inserted into a shell command as it stands, so values with special characters need their own
    // quotes.
    std::string env;
    std::string library;
    std::vector<std::string> err;
    std::vector<std::string> out;
};

void runCases(const std::vector<Case>& cases, const std::string& mode = "")
{
    // The checks do not stop at a failure, so one run reports all cases that differ.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ChildRun run = runChild(c.env, c.library, mode);
        EXPECT_EQ(run.status, 0) << "case " << i << " (" << c.what << ")";
        EXPECT_EQ(run.err, c.err) << "case " << i << " (" << c.what << ")";
        EXPECT_EQ(run.out, c.out) << "case " << i << " (" << c.what << ")";
    }
}

// Either mask variable asks for the text lines: the library is not even loaded.
TEST(LogBinding, MaskVariablesKeepTheTextLines)
{
    const std::string lib = QOR_STANDIN_LOG;
    runCases({
        {"GUI mask alone",
         "GUI_LOGMASK=64",
         lib,
         {notice("Use stderr for logging (GUI_LOGMASK=64, PRT_LOGMASK=0)"),
          "RUZERU|ui_remote.cpp:11|PID *|T|GUICL:info|gui info",
          "RUZERU|ui_api.cpp:30|PID *|T|GUI:info|gui server", kInvalid},
         {}},
        {"printer mask alone",
         "PRT_LOGMASK=64",
         lib,
         {notice("Use stderr for logging (GUI_LOGMASK=0, PRT_LOGMASK=64)"),
          "RUZERU|lp_remote.cpp:26|PID *|T|PRTCL:info|prt l6",
          "RUZERU|htmlprint.cpp:31|PID *|T|PRT:info|prt server", kInvalid},
         {}},
        {"empty GUI mask: set all the same",
         "GUI_LOGMASK=",
         lib,
         {notice("Use stderr for logging (GUI_LOGMASK=0, PRT_LOGMASK=0)"), kInvalid},
         {}},
    });
}

// Each refusal is reported once; the library stays unloaded and, without masks, the libraries
// are silent.
TEST(LogBinding, UnusableLibrariesAreRefused)
{
    const std::string lib = QOR_STANDIN_LOG;
    const std::string noVersion = QOR_STANDIN_LOG_NOVERSION;
    const std::string noVprintf = QOR_STANDIN_LOG_NOVPRINTF;
    qortest::TempDir dir;
    const std::string missing = dir.path() + "/liblog.so.2";
    const std::string libDir = lib.substr(0, lib.rfind('/'));
    auto tooOld = [](const std::string& v) {
        return notice("liblog '" + v + "' too old (<2.7.0), logging disabled.");
    };
    auto format = [](const std::string& v) {
        return notice("liblog wrong version format '" + v + "' returned, logging disabled.");
    };
    // The expected lines also fix the order of the checks: loading, the version symbol, the form
    // of the version, its age, the remaining symbols, then the channels. The "Found" notice
    // appears once a version could be asked for, even if that version is then refused. 4294967296
    // is 2^32, one more than 32 bits hold, and counts as a wrong format. A null version is shown
    // as "none" in one notice and as "null" in the next.
    runCases({
        {"library missing",
         "",
         missing,
         {notice("dlopen(" + missing + ") returned 0, logging disabled."), kInvalid},
         {}},
        {"bare name, not searched along LD_LIBRARY_PATH",
         "LD_LIBRARY_PATH='" + libDir + "'",
         "liblog.so.2",
         {notice("dlopen(liblog.so.2) returned 0, logging disabled."), kInvalid},
         {}},
        {"no log_getVersion",
         "",
         noVersion,
         {notice("liblog missing symbol '_log_getVersion', logging disabled."), kInvalid},
         {}},
        {"null version", "LIBLOG_STUB_VERSION=null", lib, {found(lib, "none"), format("null"), kInvalid}, {}},
        {"two numbers", "LIBLOG_STUB_VERSION=2.7", lib, {found(lib, "2.7"), format("2.7"), kInvalid}, {}},
        {"sign", "LIBLOG_STUB_VERSION=-2.7.0", lib, {found(lib, "-2.7.0"), format("-2.7.0"), kInvalid}, {}},
        {"beyond 32 bits",
         "LIBLOG_STUB_VERSION=4294967296.0.0",
         lib,
         {found(lib, "4294967296.0.0"), format("4294967296.0.0"), kInvalid},
         {}},
        {"2.6.9", "LIBLOG_STUB_VERSION=2.6.9", lib, {found(lib, "2.6.9"), tooOld("2.6.9"), kInvalid}, {}},
        {"1.9.0", "LIBLOG_STUB_VERSION=1.9.0", lib, {found(lib, "1.9.0"), tooOld("1.9.0"), kInvalid}, {}},
        {"no LogAPI_vprintf2",
         "",
         noVprintf,
         {found(noVprintf, "2.7.0"), notice("liblog missing symbol (ADDR,ADDR,(nil)), logging disabled."),
          kInvalid},
         {}},
        {"no channel opens",
         "LIBLOG_STUB_FAIL=GUICL,PRTCL",
         lib,
         {found(lib, "2.7.0"), init("GUICL", -1), init("PRTCL", -1), kInvalid},
         {}},
    });
}

TEST(LogBinding, AcceptedLibrariesTakeTheClientChannels)
{
    const std::string lib = QOR_STANDIN_LOG;
    // GUICL is opened before PRTCL, so they receive the handles 0 and 1.
    auto accepted = [&](const std::string& v) {
        return std::vector<std::string>{found(lib, v), init("GUICL", 0), init("PRTCL", 1), kInvalid};
    };
    // Versions are compared number by number: as text "2.10.0" would sort before "2.7.0", but 10
    // is greater than 7. A refused channel uses up no handle, so PRTCL gets 0 when GUICL fails,
    // and one open channel is enough to keep the library in use.
    runCases({
        {"default 2.7.0", "", lib, accepted("2.7.0"), libraryLines(0, 1)},
        {"3.0.1", "LIBLOG_STUB_VERSION=3.0.1", lib, accepted("3.0.1"), libraryLines(0, 1)},
        {"numbers, not text: 2.10.0", "LIBLOG_STUB_VERSION=2.10.0", lib, accepted("2.10.0"),
         libraryLines(0, 1)},
        {"text after the third number", "LIBLOG_STUB_VERSION=2.7.0-rc1", lib, accepted("2.7.0-rc1"),
         libraryLines(0, 1)},
        // the GUI messages fall back to the text lines, which no mask asks for
        {"GUICL refused, PRTCL opened",
         "LIBLOG_STUB_FAIL=GUICL",
         lib,
         {found(lib, "2.7.0"), init("GUICL", -1), init("PRTCL", 0), kInvalid},
         libraryLines(-1, 0)},
        {"PRTCL refused, GUICL opened",
         "LIBLOG_STUB_FAIL=PRTCL",
         lib,
         {found(lib, "2.7.0"), init("GUICL", 0), init("PRTCL", -1), kInvalid},
         libraryLines(0, -1)},
    });
}

TEST(LogBinding, ThreadsWriteWholeLines)
{
    const ChildRun run = runChild("", QOR_STANDIN_LOG, "threads");
    EXPECT_EQ(run.status, 0);
    const std::string lib = QOR_STANDIN_LOG;
    EXPECT_EQ(run.err, (std::vector<std::string>{found(lib, "2.7.0"), init("GUICL", 0), init("PRTCL", 1)}));
    // The level is 8 because debug, level 7, is passed on as one more. The whole line has to
    // match, so two messages mixed into one line are caught here.
    const std::regex line(R"(^(\d)\|8\|src/gui/worker\.cpp:(\d)\|thread (\d) message (\d+)$)");
    std::set<std::pair<int, int>> seen;
    for (const std::string& text : run.out) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const int thread = std::stoi(m[3]);
        EXPECT_EQ(std::stoi(m[1]), thread % 2) << text; // GUICL has handle 0, PRTCL 1
        EXPECT_EQ(std::stoi(m[2]), thread) << text;
        seen.insert({thread, std::stoi(m[4])});
    }
    // The two counts work together: 800 lines rule out losses, and 800 different pairs of thread
    // and message rule out repeats. The order of the lines is left open, since the threads run
    // freely.
    EXPECT_EQ(run.out.size(), std::size_t(kThreads * kMessagesPerThread));
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kMessagesPerThread));
}

// The built-in path is the one loaded; no variable reaches it.
TEST(LogBinding, BuiltInPath)
{
    const std::string path = QOR_LIBLOG_PATH;
    EXPECT_EQ(std::string(qorterminal::kLogLibraryPath), path);
    // With a real library at this path the loading could succeed, and the expected notice would
    // depend on the machine.
    if (access(path.c_str(), F_OK) == 0)
        GTEST_SKIP() << path << " exists on this machine";
    const std::string lib = QOR_STANDIN_LOG;
    runCases({{"built-in path",
               "LD_LIBRARY_PATH='" + lib.substr(0, lib.rfind('/')) + "'",
               lib,
               {notice("dlopen(" + path + ") returned 0, logging disabled."), kInvalid},
               {}}},
             "default");
}

// Start-up has run at the first log call: a binding installed later is refused and never loaded.
TEST(LogBinding, InstalledTooLate)
{
    // The single line shows that a late binding prints no notice of its own: neither a "Found"
    // line nor a refusal.
    runCases({{"late", "", QOR_STANDIN_LOG, {kInvalid}, {}}}, "late");
}

} // namespace
