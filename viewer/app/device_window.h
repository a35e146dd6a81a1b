#pragma once

#include <string>

namespace panelscope {

struct Viewer;

// Reads a device definition file and rebuilds the main window from it: title, model, shape
// picture, window geometry, display group and key buttons. Problems are shown through
// viewer_ask(), on standard error, or both, as viewer.device_reports says. False when
// the device was not laid out: a file that cannot be read ("Failed to open %s: %s") or has a
// syntax error changes nothing, one whose picture cannot be had at all keeps the window as it was.
// Silent: no box at all (a device the user is not asking for).
enum class DeviceAlerts { Shown, Silent };
bool read_device_file(Viewer& viewer, const std::string& path, DeviceAlerts alerts = DeviceAlerts::Shown);

// File/Select Device once a file is chosen: reads the device file and, when it loaded, takes it as
// the device in use and remembers it in the settings.
void select_device(Viewer& viewer, const std::string& path);

// Moves the main window's controls for a window `width` pixels wide.
void place_controls(Viewer& viewer, int width);

// Releases the shape picture (the window that showed it is gone).
void forget_device_picture(Viewer& viewer);

} // namespace panelscope
