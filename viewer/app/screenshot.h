#pragma once

#include <string>
#include <vector>

class Fl_Widget;

namespace panelscope {

struct Viewer;

// Screenshots: the display group with the dialogs of all its regions, drawn afresh off-screen (so
// a covered window does not matter) and written as an 8-bit RGB PNG.

// The camera button (user data: the main window): asks for a file name, then writes the picture
// from the event loop.
void screenshot_button_cb(Fl_Widget* button, void* data);
// Proposes a name after the dialog path, asks for the file and posts the writer.
void choose_screenshot_file(Viewer& viewer);

// What the writer gets: the viewer and the file to write, on the heap; the writer deletes it.
struct ScreenshotRequest {
    Viewer* viewer = nullptr;
    std::string file;
};
// Writes the picture for a ScreenshotRequest on the heap, which it deletes: a toolkit timeout or
// wake-up callback.
void write_screenshot(void* request);
// Arms the writer of a screenshot of `file` to run `seconds` from now.
void write_screenshot_later(Viewer& viewer, double seconds, const std::string& file);

// The display group's pixels, 3 bytes per pixel, rows top to bottom; false without a window.
bool capture_display_group(const Viewer& viewer, std::vector<unsigned char>& rgb, int& width, int& height);

} // namespace panelscope
