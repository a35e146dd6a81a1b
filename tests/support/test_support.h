#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace qortest {

// Absolute path of a file in the source tree, e.g. sourcePath("tests/data/x").
std::string sourcePath(const std::string& relative);

// A fresh directory under the system temp folder, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the directory (creating sub-folders) and returns its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

struct ProcessResult {
    int status = -1; // exit code, or -1 when the process could not run
    std::string out; // everything written to standard output
};

// Runs a Python 3 script (the system's /usr/bin/python3, standard library and
// Debian packages only) with `input` on standard input. Extra arguments follow
// the script. Used by oracle tests that compare our output with Python's.
ProcessResult runPython(const std::string& script, const std::string& input = std::string(),
                        const std::string& args = std::string());

// The shell words that start one of the project's own programs: its quoted path,
// behind the emulator in a cross build (the armhf tests run under qemu-arm, and
// the host cannot start an ARM program by itself).
std::string programCommand(const std::string& path);
// The same with `preload`, a library of the program's architecture, loaded ahead of the others
// (LD_PRELOAD). A cross build hands it to the guest only: in the emulator's own environment it
// would be loaded into the emulator.
std::string programCommand(const std::string& path, const std::string& preload);

// A word for the shell: the text in single quotes, each quote inside written as '\''.
std::string shellQuote(const std::string& s);

// Runs a shell command with `input` on standard input.
ProcessResult runCommand(const std::string& command, const std::string& input = std::string());

// Reads a whole file; empty on failure.
std::string readFile(const std::string& path);
// Writes a whole file; false on failure.
bool writeFile(const std::string& path, const std::string& content);

// Lower-case hexadecimal of bytes, two digits a byte.
std::string hexBytes(const void* data, std::size_t size);
std::string hexBytes(const std::string& bytes);

// The bytes of lower- or upper-case hexadecimal, two digits a byte (a last odd digit is dropped).
std::string bytesFromHex(const std::string& hex);

// The lines of a text without their line ends; a last line without one counts too.
std::vector<std::string> splitLines(const std::string& text);

// Waits until the condition holds or the deadline (ms) passes, looking every 20 ms; the
// condition's last answer. A test that waits on another thread or process waits this way.
template <typename Condition> bool waitFor(Condition condition, int deadlineMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What a peer process writes into `path` once it is ready (its port, say); empty when nothing
// came within the deadline.
std::string waitForFile(const std::string& path, int deadlineMs = 20000);

// Counts the opens of one file while it lives (the kernel's inotify events): how often a program that
// a test runs reads the file. Linux only; -1 from count() when the file cannot be watched.
class FileOpens {
public:
    explicit FileOpens(const std::string& path);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // The opens since the watch began: call it after the program has ended.
    int count();

private:
    int fd_;
    int opens_ = 0;
};

// The kernel's id of the calling thread.
long threadId();
// Whether thread `tid` of this process is asleep in the kernel (state S or D): blocked in a
// read, a poll or an accept, say.
bool threadSleeps(long tid);

} // namespace qortest
