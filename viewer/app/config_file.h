#pragma once

#include <string>

// Reads a gui.ini and applies it: key map, dialog font, separators and style sheet for the dialogs
// shown afterwards, and the region layout, which replaces every region (their dialogs and values
// included) and the region chooser's entries. Problems are alerted; an unreadable file changes
// nothing.
void read_config_file(const std::string& path);

// File/Load Configuration once a file is chosen: reads it, makes it the configuration in use and
// remembers it and its directory in the settings.
void load_configuration(const std::string& path);
