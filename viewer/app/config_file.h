#pragma once

#include <string>

// Reads a gui.ini and applies it: key map, dialog font, separators and style sheet for the dialogs
// shown afterwards, and the region layout, which replaces every region (their dialogs and values
// included) and the region chooser's entries; while connected the new layout goes to the terminal
// (unless a bad line cut it short), and a terminal that cannot be reached is dropped. Problems are
// alerted; an unreadable file changes nothing.
void read_config_file(const std::string& path);

// File/Load Configuration once a file is chosen: reads it, makes it the configuration in use and
// remembers it and its directory in the settings.
void load_configuration(const std::string& path);
