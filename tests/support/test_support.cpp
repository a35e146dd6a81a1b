/*
 * Gives tests temporary directories, whole-file reads and writes, child processes with captured
 * output, and small helpers for bytes, threads and text. Running a command is the centre: its
 * input and output pass through files in a temporary directory of its own, and the quoting
 * functions prepare the strings it hands to the shell. Failures mostly come back as values, such
 * as an empty path, an empty string or a count of -1, so callers have to check for them.
 */
#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qortest {

namespace {

void makeParents(const std::string& path)
{
    // Starts at 1 to skip the root slash. For /a/b/c it creates /a and then /a/b, but not c. mkdir
    // fails on a directory that exists, which is fine here, so its result is ignored.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0700);
}

} // namespace

std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote
        // added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string sourcePath(const std::string& relative)
{
    const char* root = std::getenv("QOR_SOURCE_DIR");
    std::string base = root && *root ? root : QOR_DEFAULT_SOURCE_DIR;
    return base + "/" + relative;
}

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qortest.XXXXXX";
    // mkdtemp replaces the X characters in place, so templ then holds the real name. On failure
    // path_ stays empty, which runCommand tests for.
    if (::mkdtemp(templ.data()))
        path_ = templ;
}

TempDir::~TempDir()
{
    // The overload with an error code reports a failed removal through it rather than by throwing
    // out of a destructor.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const
{
    std::string full = path_ + "/" + name;
    makeParents(full);
    writeFile(full, content);
    return full;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as empty, just like an empty one; waitForFile relies on
    // this while the file does not exist yet.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

std::string programCommand(const std::string& path)
{
#ifdef QOR_EMULATOR
    // The emulator's text is left unquoted, so the shell can split it into a program and its
    // options.
    return std::string(QOR_EMULATOR) + " " + shellQuote(path);
#else
    return shellQuote(path);
#endif
}

std::string programCommand(const std::string& path, const std::string& preload)
{
#ifdef QOR_EMULATOR
    // Passed as an emulator option so that the library is preloaded into the emulated program and
    // not into the emulator itself.
    return std::string(QOR_EMULATOR) + " -E LD_PRELOAD=" + shellQuote(preload) + " " + shellQuote(path);
#else
    return "LD_PRELOAD=" + shellQuote(preload) + " " + shellQuote(path);
#endif
}

ProcessResult runCommand(const std::string& command, const std::string& input)
{
    ProcessResult result;
    TempDir io;
    if (io.path().empty())
        return result;
    std::string in = io.write("stdin", input);
    std::string out = io.path() + "/stdout";
    // The parentheses make the redirections cover the whole command, including a chain such as "cd
    // x && y". Standard error is not captured unless the command itself adds 2>&1.
    std::string full = "(" + command + ") < " + shellQuote(in) + " > " + shellQuote(out);
    int rc = std::system(full.c_str());
    // Without a normal exit the status keeps its initial value.
    if (rc != -1 && WIFEXITED(rc))
        result.status = WEXITSTATUS(rc);
    // Has to be read before returning, since io removes the directory with the file in it.
    result.out = readFile(out);
    return result;
}

FileOpens::FileOpens(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // the closes too: the kernel merges an event into the one before it when the two are alike, so
    // open, open would count once, where open, close, open, close counts twice
    if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(fd_);
        // Marks the watch as unusable: count() then returns -1, and the destructor does not close
        // the descriptor again.
        fd_ = -1;
    }
}

FileOpens::~FileOpens()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileOpens::count()
{
    if (fd_ < 0)
        return -1;
    // the events of a program that has ended are all queued: read until none is left
    char buffer[4096];
    ssize_t n;
    // The descriptor is non-blocking, so read returns -1 on an empty queue instead of waiting, and
    // that ends the loop.
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            // Copied out because a char buffer need not be aligned for the struct.
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & IN_OPEN)
                ++opens_;
            // Events vary in length: each is a header followed by len bytes of name, so both are
            // stepped over.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    // The total runs over the object's life; a second call adds new opens to the earlier ones.
    return opens_;
}

ProcessResult runPython(const std::string& script, const std::string& input, const std::string& args)
{
    TempDir dir;
    std::string file = dir.write("oracle.py", script);
    // args goes to the shell unquoted, so it can carry several arguments; a caller quotes those
    // that need it.
    return runCommand("/usr/bin/python3 " + shellQuote(file) + " " + args, input);
}

std::string hexBytes(const void* data, std::size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high half comes first: byte 0xaf gives 10 and 15, so "af". Reading the bytes as
        // unsigned keeps the index within 0 to 15.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string hexBytes(const std::string& bytes)
{
    return hexBytes(bytes.data(), bytes.size());
}

std::string bytesFromHex(const std::string& hex)
{
    auto digit = [](char c) {
        // Accepts both letter cases; a character that is no hex digit counts as 0.
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : 0;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    // Takes digits in pairs and drops an odd last one: "4a6" gives the single byte 0x4a.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return out;
}

std::string waitForFile(const std::string& path, int deadlineMs)
{
    std::string content;
    // The assignment inside the condition keeps the latest read, so the content that ended the
    // wait is returned without reading again. At the deadline it is empty.
    waitFor([&] { return !(content = readFile(path)).empty(); }, deadlineMs);
    return content;
}

long threadId()
{
    // The kernel's thread number, as listed under /proc/self/task and expected by threadSleeps;
    // pthread_self gives a different value.
    return static_cast<long>(::syscall(SYS_gettid));
}

bool threadSleeps(long tid)
{
    // the state is the field after the command name, which ends with the last ')'
    const std::string stat = readFile("/proc/self/task/" + std::to_string(tid) + "/stat");
    // A command name may itself contain ')', so the search runs from the end. In "7 (a) b) S 1"
    // the state S stands two characters after the last one. S and D are the interruptible and
    // uninterruptible sleeps; a thread that has ended reads as empty and gives false.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() &&
           (stat[close + 2] == 'S' || stat[close + 2] == 'D');
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream stream(text);
    // Blank lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(stream, line);)
        out.push_back(line);
    return out;
}

} // namespace qortest
