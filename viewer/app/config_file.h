#pragma once

#include <string>

namespace panelscope {

struct Viewer;

// The gui.ini in use and the regions it lays out, with the region chooser of the main window.

// Reads a gui.ini and applies it: key map, dialog font, separators and style sheet for the dialogs
// shown afterwards, and the region layout, which replaces every region (their dialogs and values
// included) and the region chooser's entries; while connected the new layout goes to the terminal
// (unless a bad line cut it short), and a terminal that cannot be reached is dropped. Problems are
// alerted; an unreadable file changes nothing.
void read_config_file(Viewer& viewer, const std::string& path);

// Makes `path` the configuration in use and remembers it in the settings.
void use_configuration(Viewer& viewer, const std::string& path);

// File/Load Configuration once a file is chosen: reads it, makes it the configuration in use and
// remembers it and its directory in the settings.
void load_configuration(Viewer& viewer, const std::string& path);

// Start-up: one region 0 over the whole display group, chosen in the region chooser.
void install_default_region(Viewer& viewer);

// The region chooser's entry becomes the current region: the region chosen before keeps the dialog
// path input's text (and its change stamp), the result output's text and the value editor's rows;
// the chosen one's path, result and values are shown. The dialog is not shown again.
void take_region_choice(Viewer& viewer);

} // namespace panelscope
