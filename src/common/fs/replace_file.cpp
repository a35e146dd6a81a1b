#include "common/fs/replace_file.h"

#include "common/fs/path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace qorhtml {

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// The file a replacement writes: the path itself, or the regular file a link leads to. `old`
// receives the status of the file that exists; nothing when the path cannot be replaced by a file.
std::optional<std::string> replacementTarget(const std::string& path, std::optional<struct stat>& old)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::optional<std::string>(path) : std::nullopt;
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        // a dangling link or a loop: writing through it would replace the link by a plain file
        target = realPath(path);
        if (target.empty() || ::stat(target.c_str(), &st) != 0)
            return std::nullopt;
    }
    // a pipe, a device or a folder is not a settings file to be replaced
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    old = st;
    return target;
}

// Opens the temporary file and waits for its lock; -1 on failure. The saver that held the lock
// before may have renamed the file into place or removed it meanwhile: then a new one is opened.
int lockTemporary(const std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // never through a link, and never waiting for a reader of a pipe put in its place
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat held, named;
        if (locked != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return -1;
        }
        if (::lstat(temp.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

ReplaceResult replaceFile(const std::string& path, const std::string& data)
{
    std::optional<struct stat> old;
    const std::optional<std::string> target = replacementTarget(path, old);
    if (!target)
        return ReplaceResult::kCannotCreate;
    const size_t slash = target->find_last_of("/\\");
    const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
    const std::string temp = dirName(*target) + "/." + name + ".tmp";
    const int fd = lockTemporary(temp);
    if (fd < 0)
        return ReplaceResult::kCannotCreate;
    // what a save that failed part-way left in it goes
    ReplaceResult result = ReplaceResult::kDone;
    if (::ftruncate(fd, 0) != 0 || (old && ::fchmod(fd, old->st_mode & 07777) != 0))
        result = ReplaceResult::kCannotCreate;
    else if (!writeAll(fd, data) || ::fsync(fd) != 0)
        result = ReplaceResult::kCannotWrite;
    else if (::rename(temp.c_str(), target->c_str()) != 0)
        result = ReplaceResult::kCannotCreate;
    // removed and closed under the lock, so that the next saver starts on a file of its own
    if (result != ReplaceResult::kDone)
        ::unlink(temp.c_str());
    ::close(fd);
    return result;
}

} // namespace qorhtml
