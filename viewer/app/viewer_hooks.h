#pragma once

#include "template/ext_context.h"

#include <string>
#include <vector>

namespace panelscope {

class PrinterWindow;
struct RegionView;
struct Viewer;

// What the hooks of one template pass act on: the viewer, and the region whose dialog it is.
struct HookUser {
    Viewer* viewer = nullptr;
    RegionView* region = nullptr;
};

// The viewer's hook table for the template pass of a dialog (user pointer: a HookUser, set by the
// caller on its copy): languages and texts of the region, the application's directories, printing
// into the "Printer Output" window, application mode.
qorhtml::ExtContext viewer_hook_table();

// The directory the hooks derive theirs from: the application's resource directory in application
// mode, else the gui.ini's directory.
std::string hook_base_dir(const Viewer& viewer);

// The "Printer Output" window, made by the first printing request and kept as long as the viewer;
// null before.
PrinterWindow* printer_output_window(Viewer& viewer);

// The script host's sinks, installed at start-up: console.log, application log records and
// notifications go to the JavaScript console when it exists; each returns 0.
int console_log_sink(void* user, const char* text);
int app_log_sink(void* user, const std::string* app_id, int level, const std::vector<std::string>* texts);
int notification_sink(void* user, const char* to, const char* notification, const char* data, unsigned flags,
                      const char* app_id);
// Puts the three sinks into the script host.
void install_script_sinks();

} // namespace panelscope
