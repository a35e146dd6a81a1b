#pragma once

#include "service/callback_data.h"
#include "viewer/results/dialog_result.h"

class Fl_Widget;

namespace panelscope {

struct Viewer;

// A region's dialog: shown from its record (show_region), and answered (handle_result), which may
// show the next one; a script that ends a dialog while it is processed answers it at once.

// Showing a region's dialog. The mode is a bit set.
constexpr int kShowLocal = 1;    // build the dialog in the region's group
constexpr int kShowTerminal = 2; // send it to the terminal, while connected
constexpr int kShowQuiet = 4;    // no alert for an unreadable dialog file

// Shows the dialog that the region record at `index` names (an index of the table, not an id).
void show_region(Viewer& viewer, int index, int mode);

// The callback of a dialog mirrored on the terminal: nothing, the terminal's answer reaches the
// viewer through the transport's region replies.
void async_display_cb(void* user, qorgui::UICBType type, qorgui::UICBData& data);

// Processes one result of the dialog of the region with that id (not an index): records it, merges
// its values into the region's values and shows the next dialog (a "load" URL or the test data's
// return map entry for the code); without one, codes from -299 up send the dialog to a connected
// terminal again. From the second of a run of a terminal's answers that came at once, the dialog
// goes to the terminal (again, or the next one, which is shown here at once) only after a pause
// (RearmPacing). A terminal may only load dialogs below the region's dialog root.
void handle_result(Viewer& viewer, int region_id, const qoripc::JSObject& result, ResultSource source);

// The region's dialog went to the terminal: the time its answer is measured from; a pending
// send is dropped, the terminal has the dialog.
void terminal_dialog_sent(Viewer& viewer, int region_id);
// The region shows a dialog anew: a pending send is dropped and the run of quick answers ends,
// unless a terminal's answer brought the dialog.
void region_dialog_shown(Viewer& viewer, int region_id);

// The action callback of every local dialog widget (user data: the region index): "return N",
// "load URL" and their "wait" forms become a result with the dialog's named values.
void dialog_action_cb(Fl_Widget* widget, void* data);

} // namespace panelscope
