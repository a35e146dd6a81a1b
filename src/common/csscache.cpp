#include "common/csscache.h"

#include "common/base/log.h"
#include "common/css/sheet_cache.h"
#include "common/fs/path.h"

#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>

namespace qorhtml {

namespace {

// Source name and line that the system's "using cached file" log lines carry.
constexpr const char* kLogSource = "src/common/csscache";
constexpr int kCachedLogLine = 27;

// The one cached sheet. Print jobs load style sheets on their own threads, so every look-up and
// replacement holds the mutex; reading and parsing a file happen outside it.
struct CacheEntry {
    std::mutex mutex;
    std::string path;
    int32_t size = 0;  // a file of 2 GiB or more never matches a 32-bit size
    int64_t mtime = 0; // modification time in seconds
    boost::shared_ptr<CSS> sheet;
};

CacheEntry& cache_entry()
{
    // Created on first use and never freed, so late users at process exit still find it.
    static CacheEntry* const entry = new CacheEntry;
    return *entry;
}

// Size and modification time (seconds) of a file, the key of a cached sheet.
struct Stamp {
    int64_t size;
    int64_t mtime;
    bool operator==(const Stamp& other) const { return size == other.size && mtime == other.mtime; }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
};

std::optional<Stamp> file_stamp(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{static_cast<int64_t>(status.st_size), static_cast<int64_t>(status.st_mtime)};
}

} // namespace

boost::shared_ptr<CSS> load_css_cached(const std::string& path)
{
    const std::optional<Stamp> stamp = file_stamp(path);
    if (!stamp)
        return boost::shared_ptr<CSS>();
    const int64_t size = stamp->size;
    const int64_t mtime = stamp->mtime;

    CacheEntry& entry = cache_entry();
    {
        std::lock_guard<std::mutex> lock(entry.mutex);
        if (entry.sheet && entry.path == path && static_cast<int64_t>(entry.size) == size &&
            entry.mtime == mtime) {
            dbgLog(kLogSource, kCachedLogLine, kLogInfo, "using cached file %s\n", path.c_str());
            return entry.sheet;
        }
    }

    // A failed load leaves the cached entry as it was. A text parsed before (the file read again
    // after another one was loaded, or the same text under another name) is not parsed again.
    std::string text;
    if (!CSS::read_text(path, text))
        return boost::shared_ptr<CSS>();
    boost::shared_ptr<CSS> sheet = css_file_sheet(text, path);
    if (!sheet)
        return sheet;

    // A file replaced while it was read may pair new stamps with old text: hand that sheet out
    // but do not keep it, or the stale text would be served until the file changes again.
    if (file_stamp(path) != stamp)
        return sheet;

    std::lock_guard<std::mutex> lock(entry.mutex);
    entry.path = path;
    entry.size = static_cast<int32_t>(size);
    entry.mtime = mtime;
    entry.sheet = sheet;
    return sheet;
}

boost::shared_ptr<CSS> css_file_sheet(const std::string& text, const std::string& path)
{
    bool complete = false;
    boost::shared_ptr<CSS> sheet = cached_file_sheet(text, dirName(path), complete);
    return complete ? sheet : boost::shared_ptr<CSS>();
}

} // namespace qorhtml
