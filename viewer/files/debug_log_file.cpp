/*
 * Opens the debug log, asking the user what to do only when stat finds something at the path
 * already.
 */
#include "debug_log_file.h"

#include "ask.h"
#include "common/base/format.h"

#include <sys/stat.h>

namespace panelscope {

namespace {

constexpr int kOverwrite = 0;

} // namespace

FILE* open_debug_log_file(const std::string& path, Ask& ask)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::fopen(path.c_str(), "wb");
    std::string question;
    qorhtml::format(question, "File %s already exists.", path.c_str());
    if (ask.choice(question, {"Overwrite", "Append"}) == kOverwrite)
        return std::fopen(path.c_str(), "wb");
    // Mode "r+b" keeps the content but starts at offset 0, hence the seek to the end before
    // handing the file out.
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (file && std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace panelscope
