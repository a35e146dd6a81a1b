#pragma once

#include "viewer/dialog_result.h"

class Fl_Widget;

namespace qorgui {
class HtmlWidget;
}

// Processes one result of the dialog of the region with that id (not an index): records it, merges
// its values into the region's values and shows the next dialog (a "load" URL or the test data's
// return map entry for the code); without one, codes from -299 up send the dialog to a connected
// terminal again, after a pause when the terminal's answer came at once (RearmPacing). A terminal
// may only load dialogs below the region's dialog root.
void handle_result(int region_id, const qoripc::JSObject& result, ResultSource source);

// The region's dialog went to the terminal: the time its answer is measured from; a pending
// re-send is dropped, the terminal has the dialog.
void terminal_dialog_sent(int region_id);
// The region shows a dialog anew: a pending re-send is dropped and the pauses start anew.
void region_dialog_shown(int region_id);

// The action callback of every local dialog widget (user data: the region index): "return N",
// "load URL" and their "wait" forms become a result with the dialog's named values.
void dialog_action_cb(Fl_Widget* widget, void* data);

// The statistics hook of every local dialog widget: its four stamps become pc_statistics.
void dialog_statistics_cb(qorgui::HtmlWidget* widget, void* data);

// The invisible buttons over the terminal's keys (user data: their KeyButtonRecord): the key goes
// to the display group as a shortcut; F9 to F12 are first offered along the focus chain when the
// focus lies inside the display group.
void key_button_cb(Fl_Widget* widget, void* data);

// The "Result:" output: shows the result it holds in a message box.
void result_output_cb(Fl_Widget* widget, void* data);
