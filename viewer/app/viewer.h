#pragma once

#include "viewer/files/gui_config.h"
#include "viewer/results/performance_report.h"

#include <string>

// The viewer's process-wide state that the windows and the command port share (main thread only).

// The device file and the gui.ini in use.
extern std::string device_path;
extern std::string config_path;
// What the gui.ini gave: key map, dialog font, separators, style sheet.
extern ViewerConfig viewer_config;

// The timings of the local rendering and of the terminal's answer.
extern DialogStatistics pc_statistics;
extern DialogStatistics terminal_statistics;

// Application mode: an application runs from its manifest; its flash and resource directories.
extern bool app_mode;
extern std::string app_flash_dir;
extern std::string app_resource_dir;

// The terminal model of the device file and its display code ("240x320C15T").
extern std::string terminal_model_id;
extern std::string display_code;

// Whether dialogs go to a terminal too, and the address last entered in the address dialog.
extern bool terminal_connected;
extern std::string terminal_address_text;
