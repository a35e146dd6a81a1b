/*
 * Reads dialog files under a size limit, words the reason when a read fails, and computes the
 * stamp that shows a dialog or its test data has changed. The reason is not carried over from the
 * failed read: read_failure_text opens the path again and examines it afresh.
 */
#include "dialog_files.h"

#include "ask.h"
#include "common/fs/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace panelscope {

namespace {

int64_t modificationTime(const std::string& path, bool& exists)
{
    struct stat st;
    exists = ::stat(path.c_str(), &st) == 0;
    return exists ? static_cast<int64_t>(st.st_mtime) : 0;
}

} // namespace

bool read_html_file(const std::string& path, bool quiet, std::string& text, Ask& ask)
{
    if (read_text_file(path, text))
        return true;
    if (!quiet)
        alert_format(ask, "Failed to open %s: %s", path.c_str(),
                     read_failure_text(path, kMaxDialogFileBytes).c_str());
    return false;
}

bool read_text_file(const std::string& path, std::string& text)
{
    return qorhtml::readWholeFile(path, text, kMaxDialogFileBytes);
}

std::string read_failure_text(const std::string& path, size_t max_bytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat below then
    // reports it as not regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return "Not a regular file";
    if (static_cast<uint64_t>(st.st_size) > max_bytes)
        return std::strerror(EFBIG);
    // The file opens, is regular and fits the limit, so a general I/O error is the reason left.
    return std::strerror(EIO);
}

bool file_readable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd >= 0 && ::close(fd) == 0;
}

int64_t dialog_mtime(const std::string& path)
{
    bool exists = false;
    const int64_t dialog = modificationTime(path, exists);
    if (!exists)
        return 0;
    // For "a/menu.html" the companion file is "a/menu.dat".
    const size_t dot = path.rfind('.');
    const std::string data = (dot == std::string::npos ? path : path.substr(0, dot)) + ".dat";
    const int64_t test_data = modificationTime(data, exists);
    return dialog + (exists ? test_data : 0);
}

} // namespace panelscope
