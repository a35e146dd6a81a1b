/*
 * Puts a file question to the installed asker, or to the native chooser when none is set, and
 * checks that a file to be opened can be read. The asker sits in one static slot, which starts
 * empty.
 */
#include "file_chooser.h"

#include "common/fs/path.h"
#include "viewer/files/ask.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace panelscope {

namespace {

FileAsker& currentAsker()
{
    static FileAsker asker;
    return asker;
}

} // namespace

FileAsker set_file_asker(FileAsker asker)
{
    FileAsker old = std::move(currentAsker());
    currentAsker() = std::move(asker);
    return old;
}

bool choose_file(std::string& path, const std::string& start_dir, const char* filter, const char* title,
                 bool save)
{
    FileQuestion question;
    question.title = title ? title : "Open:";
    question.filter = filter ? filter : "";
    question.save = save;
    // A preset name carries its directory with it, so just one of preset and directory is filled
    // in.
    if (!path.empty())
        question.preset = qorhtml::joinPath(start_dir, path);
    else
        question.directory = start_dir.empty() ? "/" : start_dir;
    const FileAsker& asker = currentAsker();
    const std::optional<std::string> chosen = asker ? asker(question) : native_file_question(question);
    if (!chosen)
        return false;
    if (!save) {
        // without waiting: a named pipe must not hold the window
        const int fd = ::open(chosen->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            alert_format(viewer_ask(), "Can't read %s: %s", chosen->c_str(), std::strerror(errno));
            return false;
        }
        ::close(fd);
    }
    // Written only on success, so a cancelled or unreadable choice leaves the caller's path as it
    // was.
    path = *chosen;
    return true;
}

} // namespace panelscope
