/*
 * Turns option text into range-checked numbers, words the messages for bad ones, and tests and
 * writes output files. The parsers return an empty optional for a value they refuse, which a
 * caller can pass to badValue and then usageError to get its exit status. canWrite only probes a
 * path, so writeOutput opens it again and can still fail.
 */
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace qortools {

int printHelp(const Usage& usage)
{
    std::fputs(usage.text, stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}

int usageError(const Usage& usage, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n%s", usage.program, problem.c_str(), usage.text);
    return kExitUsage;
}

int failed(const Usage& usage, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n", usage.program, problem.c_str());
    return kExitFailed;
}

std::string badValue(const std::string& option, const char* value, const std::string& what)
{
    std::string text = option + " needs " + what;
    // A null value, as when the option ends the command line, leaves out the ", not ..." part.
    if (value)
        text += std::string(", not \"") + value + "\"";
    return text;
}

std::optional<long> wholeNumber(const char* text, long low, long high)
{
    char* end = nullptr;
    // strtol reports overflow only through errno and leaves it alone on success, so an old error
    // would refuse a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // "240px" stops at the p and is refused; an empty text leaves end at its start.
    if (end == text || *end != 0 || errno != 0 || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const char* text, double low, double high)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // NaN fails both comparisons; infinities and overflows lie outside any finite range
    if (end == text || *end != 0 || !std::isfinite(value) || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

bool canWrite(const std::string& path)
{
    if (path == "-")
        return true;
    // a new file is made and taken away again; an existing one is opened without truncating it (a
    // pipe without a reader fails rather than waits)
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return true;
    }
    // Only an existing path earns the second open; a missing folder, for example, fails here.
    if (errno != EEXIST)
        return false;
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool writeOutput(const std::string& path, const std::string& bytes)
{
    std::FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only now, so a full disk can show up here; stdout is
    // flushed but stays open.
    const bool closed = f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
    return written && closed;
}

} // namespace qortools
