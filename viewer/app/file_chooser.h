#pragma once

#include <functional>
#include <string>

// The file chooser of the viewer's commands. Each command that needs a file asks here and then
// acts on the path in a function of its own, which tests call directly.

// Asks the user for a file: `path` preset (joined to `start_dir`) when not empty, else the chooser
// opens in `start_dir` ("/" when empty). True with the chosen name in `path`; false when cancelled.
using FileNameAsker = std::function<bool(std::string& path, const std::string& start_dir, const char* filter,
                                         const char* title, bool save)>;

// The toolkit's native file chooser (the default asker).
bool native_file_name(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                      bool save);

// Replaces the asker (an empty function puts the native chooser back); returns the old one.
FileNameAsker set_file_name_asker(FileNameAsker asker);

// Asks for a file with the current asker. A file to open must be readable: otherwise alert
// "Can't read %s: %s" and false.
bool choose_file(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                 bool save);
