#pragma once

#include <cstdint>
#include <string>

namespace panelscope {

class Ask;

// The viewer's readers of dialog files, its readability test and the change stamp that the reload
// timer compares.

// Files larger than this are not read: a dialog path may come from the command port.
constexpr size_t kMaxDialogFileBytes = 64u << 20;

// Reads a whole dialog file (binary) into `text` (emptied first); true when it could be read.
// Otherwise, unless `quiet`, alerts "Failed to open %s: %s" with the path and the reason.
bool read_html_file(const std::string& path, bool quiet, std::string& text, Ask& ask);

// The same without any alert.
bool read_text_file(const std::string& path, std::string& text);

// Why a file that a reader of at most `max_bytes` could not read was refused: the system's text
// for the open, "Not a regular file", or the text for a file too large.
std::string read_failure_text(const std::string& path, size_t max_bytes);

// Whether the file opens for reading.
bool file_readable(const std::string& path);

// The change stamp of a dialog: 0 when the file does not exist, else its modification time plus
// that of its test-data file (the path up to its last '.', or the whole path without one, and
// ".dat"), the latter only when it exists. 64 bits: two current times overflow an int.
int64_t dialog_mtime(const std::string& path);

} // namespace panelscope
