#pragma once

#include <functional>
#include <optional>
#include <string>

namespace panelscope {

// A file chooser's question, as the data file editor asks it.
struct FileQuestion {
    const char* title = "";
    const char* filter = "";
    std::string directory; // where the chooser starts (when no preset file)
    std::string preset;    // the file offered, empty for none
    bool save = false;     // a file to write, else one to open
};

// Answers a FileQuestion: the chosen path, nothing when the user cancelled (or the chooser failed
// and has said so).
using FileAsker = std::function<std::optional<std::string>(const FileQuestion&)>;

// The toolkit's native file chooser; a chooser error alerts "Error: %s" with its message.
std::optional<std::string> native_file_question(const FileQuestion& question);

} // namespace panelscope
