#include "png_file.h"

#include "common/base/log.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void logFailure(const std::string& name, const char* reason)
{
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError, "screenshot %s not written: %s\n",
                    name.c_str(), reason);
}

// libpng reports its errors here before it jumps back; the text is kept for the log line.
void pngError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason)
        *reason = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// A name beside the target that no other writer picks.
std::string temporaryName(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    return name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Encodes the rows into an open file; false with the reason when libpng gives up.
bool encode(FILE* file, const std::vector<png_bytep>& rows, int width, int height, std::string& reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, pngError, pngWarning);
    if (!png) {
        reason = "cannot create the PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "cannot create the PNG header";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png_file(const std::string& name, const unsigned char* rgb, int width, int height)
{
    if (!rgb || width <= 0 || height <= 0) {
        logFailure(name, "empty picture");
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3);

    const std::string temporary = temporaryName(name);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        logFailure(name, std::strerror(errno));
        return false;
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        logFailure(name, std::strerror(errno));
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    std::string reason;
    bool ok = encode(file, rows, width, height, reason);
    if (ok && (std::fflush(file) != 0 || ::fsync(fd) != 0)) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), name.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        logFailure(name, reason.c_str());
    }
    return ok;
}
