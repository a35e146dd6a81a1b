#pragma once

class Fl_Widget;

namespace panelscope {

struct Viewer;

// The invisible buttons over the terminal's printed keys: each simulates its key on the display.

// Creates the key buttons that do not exist yet (invisible, never focused) in the main window.
void create_key_buttons(Viewer& viewer);

// The callback of a key button (user data: its KeyButtonRecord): the key goes to the display group
// as a shortcut; F9 to F12 are first offered along the focus chain when the focus lies inside the
// display group.
void key_button_cb(Fl_Widget* widget, void* data);

} // namespace panelscope
