#include "gui/signature/signature_files.h"

#include "common/base/log.h"
#include "common/image/mono_bitmap.h"
#include "common/image/png_io.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/siginput";
constexpr const char* kPngName = "sigcap.png";
constexpr const char* kTiffName = "sigcap.tif";
constexpr const char* kPpmName = "sigcap.ppm";
constexpr int kTiffRowsPerStrip = 64;
constexpr float kTiffDpi = 150.0f;
// Attempts at a fresh temporary name before giving up.
constexpr int kTempAttempts = 64;

void logOpenFailed(const std::string& path)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                    "Couldn't create/open signature capture file: %s!\n", path.c_str());
}

void logWriteFailed(const std::string& path)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                    "Couldn't write data to signature capture file: %s!\n", path.c_str());
}

// An open descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// An open folder that is private to this user, and its absolute path.
struct Folder {
    Descriptor fd;
    std::string path;
};

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A directory of this user that nobody else may enter or change (mode 0700), opened without
// following a link in its place. `made`: this process created it, so the umask's cut is undone.
std::optional<Folder> openPrivate(const std::string& path, bool made)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    if (made)
        ::fchmod(fd.get(), 0700);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != 0700)
        return std::nullopt;
    return Folder{std::move(fd), path};
}

std::optional<Folder> runtimeFolder()
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!base || base[0] != '/')
        return std::nullopt;
    const std::string path = withoutTrailingSlashes(base) + "/qor";
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    return openPrivate(path, made);
}

std::string tempBase()
{
    const char* base = std::getenv("TMPDIR");
    return withoutTrailingSlashes(base && base[0] == '/' ? base : "/tmp");
}

// Removes the files of a folder of this process and then the folder, while it is still private to
// this user (one that was replaced or opened up is left alone).
void removeMadeFolder(const std::string& path)
{
    std::optional<Folder> folder = openPrivate(path, false);
    if (!folder)
        return;
    // the listing reads a descriptor of its own, closed with it
    if (DIR* dir = ::fdopendir(::dup(folder->fd.get()))) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(folder->fd.get(), entry->d_name, 0);
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

// The per-process folder under $TMPDIR: made once, made again only when it has gone or changed,
// removed with its files when the process ends.
struct MadeFolder {
    ~MadeFolder()
    {
        if (!path.empty())
            removeMadeFolder(path);
    }
    std::mutex mutex;
    std::string path;
};

std::optional<Folder> tempFolder()
{
    static MadeFolder made;
    std::lock_guard<std::mutex> lock(made.mutex);
    if (!made.path.empty()) {
        if (std::optional<Folder> folder = openPrivate(made.path, false))
            return folder;
        made.path.clear();
    }
    std::string name = tempBase() + "/qor-XXXXXX";
    if (!::mkdtemp(&name[0]))
        return std::nullopt;
    std::optional<Folder> folder = openPrivate(name, true);
    if (folder)
        made.path = name;
    return folder;
}

std::optional<Folder> signatureFolder()
{
    if (std::optional<Folder> folder = runtimeFolder())
        return folder;
    return tempFolder();
}

// The path a failure is logged with when no folder could be had.
std::string unmadePath(const char* name)
{
    return tempBase() + "/qor-XXXXXX/" + name;
}

std::string tempName(const char* name)
{
    static std::atomic<unsigned> counter{0};
    static thread_local std::minstd_rand random{std::random_device{}()};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%08x", static_cast<long>(::getpid()), counter++,
                  static_cast<unsigned>(random()));
    return std::string(".") + name + suffix;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

enum class Written { Ok, OpenFailed, WriteFailed };

// Writes `name` in the folder through a fresh temporary file that `body` fills (it must not close
// the descriptor) and that is then renamed over the name.
Written writeReplacing(const Folder& folder, const char* name, const std::function<bool(int fd)>& body)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = tempName(name);
        fd =
            ::openat(folder.fd.get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return Written::OpenFailed;
    }
    if (fd < 0)
        return Written::OpenFailed;
    bool ok = body(fd);
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlinkat(folder.fd.get(), temp.c_str(), 0);
        return Written::WriteFailed;
    }
    if (::renameat(folder.fd.get(), temp.c_str(), folder.fd.get(), name) != 0) {
        ::unlinkat(folder.fd.get(), temp.c_str(), 0);
        return Written::OpenFailed;
    }
    return Written::Ok;
}

// The strips of the bitmap, 64 rows each and the last one only the rows that are left.
bool writeTiffStrips(TIFF* tiff, const qorhtml::MonoBitmap& bitmap)
{
    const size_t rowBytes = size_t(bitmap.bytesPerRow);
    std::vector<unsigned char> strip;
    for (int row = 0, index = 0; row < bitmap.height; row += kTiffRowsPerStrip, ++index) {
        const int rows = std::min(kTiffRowsPerStrip, bitmap.height - row);
        // the encoder may work in its input: hand it a copy
        strip.assign(bitmap.row(row), bitmap.row(row) + size_t(rows) * rowBytes);
        if (TIFFWriteEncodedStrip(tiff, uint32_t(index), strip.data(), tmsize_t(strip.size())) < 0)
            return false;
    }
    return true;
}

bool writeTiff(int fd, const std::string& path, const qorhtml::MonoBitmap& bitmap)
{
    // libtiff closes what it was given
    const int own = ::dup(fd);
    if (own < 0)
        return false;
    TIFF* tiff = TIFFFdOpen(own, path.c_str(), "w");
    if (!tiff) {
        ::close(own);
        return false;
    }
    const bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.width)) &&
                    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.height)) &&
                    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) &&
                    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kTiffRowsPerStrip)) &&
                    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
                    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
                    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
                    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, kTiffDpi) &&
                    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, kTiffDpi) &&
                    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
                    writeTiffStrips(tiff, bitmap) && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    return ok;
}

bool usable(const qorhtml::MonoBitmap& bitmap)
{
    return bitmap.width > 0 && bitmap.height > 0 && bitmap.bytesPerRow == (bitmap.width + 7) / 8 &&
           bitmap.bits.size() >= size_t(bitmap.bytesPerRow) * size_t(bitmap.height);
}

} // namespace

std::string signature_directory()
{
    std::optional<Folder> folder = signatureFolder();
    return folder ? folder->path : std::string();
}

std::string write_signature_png(const qorhtml::MonoBitmap& bitmap)
{
    std::optional<Folder> folder = signatureFolder();
    const std::string path = folder ? folder->path + "/" + kPngName : unmadePath(kPngName);
    std::string png;
    if (!folder || !usable(bitmap) || !qorhtml::writePNG(png, bitmap) ||
        writeReplacing(*folder, kPngName, [&](int fd) { return writeAll(fd, png.data(), png.size()); }) !=
            Written::Ok) {
        logOpenFailed(path);
        return std::string();
    }
    return path;
}

std::string write_signature_tiff(const qorhtml::MonoBitmap& bitmap)
{
    std::optional<Folder> folder = signatureFolder();
    const std::string path = folder ? folder->path + "/" + kTiffName : unmadePath(kTiffName);
    if (!folder || !usable(bitmap) || writeReplacing(*folder, kTiffName, [&](int fd) {
                                          return writeTiff(fd, path, bitmap);
                                      }) != Written::Ok) {
        logOpenFailed(path);
        return std::string();
    }
    return path;
}

std::string write_signature_ppm(const std::vector<unsigned char>& rgb, int width, int height)
{
    std::optional<Folder> folder = signatureFolder();
    const std::string path = folder ? folder->path + "/" + kPpmName : unmadePath(kPpmName);
    if (!folder) {
        logOpenFailed(path);
        return std::string();
    }
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > rgb.size() / 3) {
        logWriteFailed(path);
        return std::string();
    }
    char header[64];
    const int headerLength = std::snprintf(header, sizeof header, "P6\n %d %d\n255\n", width, height);
    const size_t bytes = size_t(width) * size_t(height) * 3;
    const Written written = writeReplacing(*folder, kPpmName, [&](int fd) {
        return writeAll(fd, header, size_t(headerLength)) && writeAll(fd, rgb.data(), bytes);
    });
    if (written == Written::OpenFailed)
        logOpenFailed(path);
    else if (written == Written::WriteFailed)
        logWriteFailed(path);
    return written == Written::Ok ? path : std::string();
}

} // namespace qorgui
