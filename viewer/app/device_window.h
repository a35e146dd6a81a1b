#pragma once

#include <string>

class Fl_Image;
class Fl_Window;

// Reads a device definition file and rebuilds the main window from it: title, model, shape
// picture, window geometry, display group and key buttons. An unreadable file changes nothing and
// says nothing; the other problems are shown through viewer_ask().
void read_device_file(const std::string& path);

// Creates the key buttons that do not exist yet (invisible, never focused) in `window`.
void create_key_buttons(Fl_Window* window);

// The shape picture in use, null before the first one.
Fl_Image* device_picture();
// Releases the shape picture (the window that showed it is gone).
void forget_device_picture();
