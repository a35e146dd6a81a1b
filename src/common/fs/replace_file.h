#pragma once

#include <string>

namespace qorhtml {

// Writes all of `data` to the descriptor, going on after interruptions; false on any failure.
bool writeAll(int fd, const std::string& data);

// How a file replacement ended.
enum class ReplaceResult { kDone, kCannotCreate, kCannotWrite };

// Replaces the file at `path` by one holding `data`, or creates it. The data goes to a temporary
// file beside it (".<name>.tmp"), which is renamed over the old file only when complete and synced,
// so a failure at any point leaves the old file whole; an existing file keeps its mode. A symbolic
// link is followed to the file it names and stays a link; a dangling link, a link loop or a path
// that names anything but a regular file fails (kCannotCreate). Savers of one file take turns on the
// temporary file's lock, and a temporary file that a failed save left behind (a process killed
// part-way) is taken over by the next save and gone after it.
ReplaceResult replaceFile(const std::string& path, const std::string& data);

} // namespace qorhtml
