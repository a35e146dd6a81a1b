#pragma once

#include <cstdio>
#include <string>

namespace panelscope {

class Ask;

// Opens the file that Tools/Debug logs sends the log to. A new file is created empty; for an
// existing one the user is asked "File %s already exists." with "Overwrite" and "Append": Append
// keeps its content and writes at its end, and so does a question closed without an answer (the
// harmless choice); Overwrite empties it. Null when the file cannot be opened.
FILE* open_debug_log_file(const std::string& path, Ask& ask);

} // namespace panelscope
