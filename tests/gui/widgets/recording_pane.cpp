/*
 * Logs a press before accepting or refusing it, so refused ones show too; other events keep the
 * group's handling.
 */
#include "recording_pane.h"

#include <FL/Fl.H>

namespace qortest {

int RecordingPane::handle(int event)
{
    if (event == FL_PUSH) {
        pushes.push_back(std::to_string(Fl::event_x()) + "," + std::to_string(Fl::event_y()));
        return scrolls ? 1 : 0;
    }
    return Fl_Group::handle(event);
}

} // namespace qortest
