/*
 * Turns one question into the platform's own file dialog and the outcome into a path or nothing,
 * so that a caller handles a cancel and a failure alike.
 */
#include "file_question.h"

#include "viewer/files/ask.h"

#include <FL/Fl_Native_File_Chooser.H>

namespace panelscope {

std::optional<std::string> native_file_question(const FileQuestion& question)
{
    Fl_Native_File_Chooser chooser(question.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                                 : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(question.title);
    chooser.filter(question.filter);
    if (!question.directory.empty())
        chooser.directory(question.directory.c_str());
    if (!question.preset.empty())
        chooser.preset_file(question.preset.c_str());
    switch (chooser.show()) {
    case 0:
        // A success without a name counts as no choice, so a returned path is never empty.
        if (chooser.filename() && *chooser.filename())
            return std::string(chooser.filename());
        return std::nullopt;
    case -1:
        // errmsg may be null, which %s cannot take.
        alert_format(viewer_ask(), "Error: %s", chooser.errmsg() ? chooser.errmsg() : "");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace panelscope
