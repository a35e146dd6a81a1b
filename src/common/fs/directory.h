#pragma once

#include <cstdint>
#include <string>

namespace qorhtml {

// One directory entry as Directory::next hands it out.
struct DirEntry {
    std::string path; // full path of the entry
    std::string name; // file name
    int32_t isDirectory = 0;
    int32_t mode = 0;  // 1 read-only, 3 otherwise
    uint64_t size = 0; // bytes
    int32_t year = 0;  // last modification, local time
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

// Lists the entries of one directory, "." and ".." included, in the order the system gives them.
class Directory {
public:
    Directory() = default;
    virtual ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Starts listing `directoryPath` (a trailing "/" is ignored); false when it cannot be read.
    bool open(const std::string& directoryPath);
    // Fills `entry` with the next entry; false at the end or when nothing is open.
    bool next(DirEntry& entry);
    // Ends the listing; harmless when nothing is open.
    void close();

private:
    bool readEntry();

    void* handle_ = nullptr; // DIR* of the open listing
    std::string path_;
    std::string entryPath_;
    std::string entryName_;
    int32_t isDirectory_ = 0;
    int32_t mode_ = 3;
    uint64_t size_ = 0;
    int16_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    int32_t pending_ = 0;
};

} // namespace qorhtml
