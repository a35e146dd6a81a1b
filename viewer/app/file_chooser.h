#pragma once

#include "viewer/tools/file_question.h"

#include <string>

namespace panelscope {

// The file chooser of the main window's commands. Each command that needs a file asks here and then
// acts on the path in a function of its own, which tests call directly.

// Replaces the asker (an empty function puts the native chooser back); returns the old one.
FileAsker set_file_asker(FileAsker asker);

// Asks for a file: `path` preset (joined to `start_dir`) when not empty, else the chooser opens in
// `start_dir` ("/" when empty); the title "Open:" when none is given. True with the chosen name in
// `path`. A file to open must be readable: otherwise alert "Can't read %s: %s" and false.
bool choose_file(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                 bool save);

} // namespace panelscope
