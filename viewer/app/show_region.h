#pragma once

#include "gui/service/callback_data.h"

#include <map>
#include <string>

class Fl_Group;

// Showing a region's dialog. The mode is a bit set.
constexpr int kShowLocal = 1;    // build the dialog in the region's group
constexpr int kShowTerminal = 2; // send it to the terminal, while connected
constexpr int kShowQuiet = 4;    // no alert for an unreadable dialog file

// Shows the dialog that the region record at `index` names (an index of the table, not an id).
void show_region(int index, int mode);

// The callback of a dialog mirrored on the terminal: nothing, the terminal's answer reaches the
// viewer through the transport's region replies.
void async_display_cb(void* user, qorgui::UICBType type, qorgui::UICBData& data);

// Builds a local dialog: a 240 x 320 group holding the dialog widget with the viewer's font,
// separators, key map and style sheet and the region's widget properties, the text loaded, the
// named inputs given their values. `no_inputs` tells whether the dialog has no input at all. The
// caller owns the group until it adds it to the region's group.
Fl_Group* create_dialog_widget(const std::string& text, const std::string& basedir, int index, bool fragment,
                               std::map<std::string, std::string> values, bool* no_inputs);

// Gives the keyboard focus to the dialog's first input (the one marked autofocus before the others).
void focus_dialog(Fl_Group* dialog);
