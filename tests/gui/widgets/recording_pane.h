#pragma once

#include <FL/Fl_Group.H>

#include <string>
#include <vector>

namespace qortest {

// A parent that records the presses it is offered ("x,y") and takes them when it scrolls, as a
// scroll area takes a drag handed on by a control inside it.
class RecordingPane : public Fl_Group {
public:
    RecordingPane(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {}
    int handle(int event) override;

    bool scrolls = true;
    std::vector<std::string> pushes;
};

} // namespace qortest
