#pragma once

#include <map>
#include <string>

class Fl_Group;
class Fl_Widget;

namespace qorgui {
class HtmlWidget;
}

namespace panelscope {

struct Viewer;

// Builds a local dialog: a 240 x 320 group holding the dialog widget with the viewer's font,
// separators, key map and style sheet and the widget properties of the region at `index`, the
// text loaded, the named inputs given their values. The widget's user data is the region index,
// its action callback `action`, and its statistics go to viewer.pc_statistics. `no_inputs` tells
// whether the dialog has no input at all. The caller owns the group until it adds it to the
// region's group.
Fl_Group* create_dialog_widget(Viewer& viewer, const std::string& text, const std::string& basedir, int index,
                               bool fragment, std::map<std::string, std::string> values, bool* no_inputs,
                               void (*action)(Fl_Widget*, void*));

// Gives the keyboard focus to the dialog's first input (the one marked autofocus before the others).
void focus_dialog(Fl_Group* dialog);

// The statistics hook of every local dialog widget (data: the Viewer): its four stamps become the
// viewer's pc_statistics.
void dialog_statistics_cb(qorgui::HtmlWidget* widget, void* data);

} // namespace panelscope
