#pragma once

#include <string>

class Fl_Image;
class Fl_Window;

// Reads a device definition file and rebuilds the main window from it: title, model, shape
// picture, window geometry, display group and key buttons. Problems are shown through
// viewer_ask(), and on standard error too after device_alerts_on_stderr. False when the device
// was not laid out: a file that cannot be read ("Failed to open %s: %s") or has a syntax error
// changes nothing, one whose picture cannot be had at all keeps the window as it was. Silent: no
// box at all (a device the user is not asking for).
enum class DeviceAlerts { Shown, Silent };
bool read_device_file(const std::string& path, DeviceAlerts alerts = DeviceAlerts::Shown);

// Started to write a screenshot, the viewer may run unattended: what keeps a device from loading
// goes to standard error as well.
void device_alerts_on_stderr(bool on);

// Creates the key buttons that do not exist yet (invisible, never focused) in `window`.
void create_key_buttons(Fl_Window* window);

// The shape picture in use, null before the first one.
Fl_Image* device_picture();
// Releases the shape picture (the window that showed it is gone).
void forget_device_picture();
