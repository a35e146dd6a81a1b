#pragma once

#include <cstddef>
#include <string>

namespace qorhtml {

// Reads a whole regular file in binary mode into `text` (emptied first). False when the file
// cannot be opened or read, is no regular file, or holds more than `maxSize` bytes.
bool readWholeFile(const std::string& path, std::string& text, size_t maxSize);

// Appends what an open descriptor gives until its end (a pipe or a device too) to `text`. False when
// a read fails (a folder, say) or `text` would grow past `maxSize` bytes (an endless device).
bool readToEnd(int fd, std::string& text, size_t maxSize);

} // namespace qorhtml
