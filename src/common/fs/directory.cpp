#include "common/fs/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace qorhtml {

namespace {

DIR* asDir(void* handle)
{
    return static_cast<DIR*>(handle);
}

// Collapses doubled "/" and drops leading "./" while more than one byte would remain; one pass
// each, so a path made of many separators costs its length.
std::string tidyEntryPath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    size_t from = 0;
    while (out.size() - from > 2 && out[from] == '.' && out[from + 1] == '/')
        from += 2;
    return out.substr(from);
}

} // namespace

Directory::~Directory()
{
    close();
}

bool Directory::open(const std::string& directoryPath)
{
    close();
    path_ = directoryPath;
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    // The search covers path + "/": an empty path lists the root.
    DIR* dir = opendir((path_ + "/").c_str());
    if (!dir)
        return false;
    handle_ = dir;
    pending_ = readEntry() ? 1 : 0;
    return true;
}

bool Directory::next(DirEntry& entry)
{
    if (!handle_)
        return false;
    if (pending_) {
        pending_ = 0;
    } else if (!readEntry()) {
        return false;
    }
    entry.path = entryPath_;
    entry.name = entryName_;
    entry.isDirectory = isDirectory_;
    entry.mode = mode_;
    entry.size = size_;
    entry.year = year_;
    entry.month = month_;
    entry.day = day_;
    entry.hour = hour_;
    entry.minute = minute_;
    entry.second = second_;
    return true;
}

void Directory::close()
{
    if (handle_) {
        closedir(asDir(handle_));
        handle_ = nullptr;
    }
    pending_ = 0;
}

bool Directory::readEntry()
{
    const dirent* found = readdir(asDir(handle_));
    if (!found)
        return false;
    entryName_ = found->d_name;
    entryPath_ = tidyEntryPath(path_ + "/" + entryName_);

    // The entry a link points to decides, as the desktop's search reports it; a dangling link
    // is described by the link itself.
    struct stat st {};
    if (stat(entryPath_.c_str(), &st) != 0 && lstat(entryPath_.c_str(), &st) != 0)
        st = {};
    isDirectory_ = S_ISDIR(st.st_mode) ? 1 : 0;
    // Read-only means nobody may write it.
    mode_ = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? 3 : 1;
    size_ = static_cast<uint64_t>(st.st_size);
    struct tm local {};
    const time_t modified = st.st_mtime;
    localtime_r(&modified, &local);
    year_ = static_cast<int16_t>(local.tm_year + 1900);
    month_ = static_cast<uint8_t>(local.tm_mon + 1);
    day_ = static_cast<uint8_t>(local.tm_mday);
    hour_ = static_cast<uint8_t>(local.tm_hour);
    minute_ = static_cast<uint8_t>(local.tm_min);
    second_ = static_cast<uint8_t>(local.tm_sec);
    return true;
}

} // namespace qorhtml
