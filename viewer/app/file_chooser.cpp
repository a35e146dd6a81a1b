#include "file_chooser.h"

#include "common/fs/path.h"
#include "viewer/ask.h"

#include <FL/Fl_Native_File_Chooser.H>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

FileNameAsker& currentAsker()
{
    static FileNameAsker asker;
    return asker;
}

} // namespace

bool native_file_name(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                      bool save)
{
    Fl_Native_File_Chooser chooser(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                        : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(title ? title : "Open:");
    chooser.filter(filter);
    if (!path.empty())
        chooser.preset_file(qorhtml::joinPath(start_dir, path).c_str());
    else
        chooser.directory(start_dir.empty() ? "/" : start_dir.c_str());
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return false;
    path = chooser.filename();
    return true;
}

FileNameAsker set_file_name_asker(FileNameAsker asker)
{
    FileNameAsker old = std::move(currentAsker());
    currentAsker() = std::move(asker);
    return old;
}

bool choose_file(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                 bool save)
{
    std::string chosen = path;
    const FileNameAsker& asker = currentAsker();
    if (!(asker ? asker(chosen, start_dir, filter, title, save)
                : native_file_name(chosen, start_dir, filter, title, save)))
        return false;
    if (!save) {
        // without waiting: a named pipe must not hold the window
        const int fd = ::open(chosen.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            alert_format(viewer_ask(), "Can't read %s: %s", chosen.c_str(), std::strerror(errno));
            return false;
        }
        ::close(fd);
    }
    path = chosen;
    return true;
}
