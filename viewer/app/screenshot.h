#pragma once

#include <string>
#include <vector>

class Fl_Widget;

// Screenshots: the display group with the dialogs of all its regions, drawn afresh off-screen (so
// a covered window does not matter) and written as an 8-bit RGB PNG.

// The camera button: asks for a file name, then writes the picture from the event loop.
void screenshot_button_cb(Fl_Widget* button, void* window);
// Proposes a name after the dialog path, asks for the file and posts the writer.
void choose_screenshot_file(Fl_Widget* window);
// Writes the picture to the file named by `name`, a std::string on the heap that it deletes:
// a toolkit timeout or wake-up callback.
void write_screenshot(void* name);

// The display group's pixels, 3 bytes per pixel, rows top to bottom; false without a window.
bool capture_display_group(std::vector<unsigned char>& rgb, int& width, int& height);
