#pragma once

#include <memory>
#include <string>

class IniFile;

namespace panelscope {

class Ask;

// The viewer's per-user settings file panelscope.ini, section [Config]: default_device,
// default_config, default_dir, default_png_dir, default_terminal.

// Where the file lives: $APPDATA/panelscope.ini when APPDATA is set (and not empty), else
// $XDG_CONFIG_HOME/panelscope/panelscope.ini (an absolute XDG_CONFIG_HOME only), else
// ~/.config/panelscope/panelscope.ini.
std::string viewer_settings_path();

// Reads the settings file at `path`. A missing file gives empty settings silently; a file with a
// syntax error asks whether to start anew: "Yes" empties it and saves at once, "No" or a closed
// question keeps what was read, "Exit" ends the process with exit code 1.
std::unique_ptr<IniFile> load_viewer_settings(const std::string& path, Ask& ask);

// Saves `settings`, first making the folders of its path that are missing; false when the
// folders or the file cannot be written.
bool save_settings_file(const IniFile& settings);

// The process-wide settings, read from viewer_settings_path() on the first call (questions go to
// viewer_ask()); never null, never reloaded.
IniFile& viewer_settings();

// Saves the process-wide settings with save_settings_file.
bool save_viewer_settings();

} // namespace panelscope
