#include "common/fs/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qorhtml {

bool readWholeFile(const std::string& path, std::string& text, size_t maxSize)
{
    text.clear();
    // non-blocking, so that a named pipe is refused at once instead of waiting for a writer
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxSize;
    ok = ok && readToEnd(fd, text, maxSize);
    ::close(fd);
    if (!ok)
        text.clear();
    return ok;
}

bool readToEnd(int fd, std::string& text, size_t maxSize)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        // the input may grow while it is read: the limit holds for what is read
        if (text.size() + static_cast<size_t>(n) > maxSize)
            return false;
        text.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace qorhtml
