/*
 * Encodes a picture as PNG in memory, writes it to a temporary file beside the target and renames
 * that over the target, so a reader finds the old file or the whole new one. Failures are logged
 * with a reason and return false.
 */
#include "png_file.h"

#include "common/base/log.h"
#include "common/fs/replace_file.h"
#include "common/image/png_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void logFailure(const std::string& name, const char* reason)
{
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError, "screenshot %s not written: %s\n",
                    name.c_str(), reason);
}

// A name beside the target that no other writer picks.
std::string temporaryName(const std::string& name)
{
    // The process id keeps processes apart and the atomic counter keeps calls and threads of one
    // process apart, as in "shot.png.tmp.812.0".
    static std::atomic<unsigned> counter{0};
    return name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

} // namespace

bool write_png_file(const std::string& name, const unsigned char* rgb, int width, int height)
{
    if (!rgb || width <= 0 || height <= 0) {
        logFailure(name, "empty picture");
        return false;
    }
    std::string png;
    if (!qorhtml::writePNG(png, rgb, unsigned(width), unsigned(height))) {
        logFailure(name, "the PNG encoder failed");
        return false;
    }
    const std::string temporary = temporaryName(name);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        logFailure(name, std::strerror(errno));
        return false;
    }
    // Synced before the rename, so that the target name is not given to data still waiting to
    // reach the disk.
    bool ok = qorhtml::writeAll(fd, png) && ::fsync(fd) == 0;
    // errno is kept now because close and unlink may change it; the first error is the one logged.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), name.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        logFailure(name, std::strerror(error));
    }
    return ok;
}
