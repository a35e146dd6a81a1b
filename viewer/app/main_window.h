#pragma once

#include <string>

class Fl_Double_Window;
class Fl_Widget;

namespace panelscope {

struct Viewer;

// The viewer's main window: a row of controls on top, then the terminal's shape picture with its
// display group (the parent of the region groups) and invisible buttons over the printed keys.
// Built once; its widgets are the viewer's (Viewer::main_window and the members after it), and its
// user data is the viewer. Main thread only.

// The numbers of the main menu's entries (the user data of each entry).
enum MenuEntryNumber {
    kMenuSelectDevice = 0,
    kMenuLoadConfiguration = 1,
    kMenuLoadHtml = 2,
    kMenuLoadApplication = 3,
    kMenuQuit = 4,
    kMenuPerformance = 5,
    kMenuValueEditor = 6,
    kMenuDataFileEditor = 7,
    kMenuConsole = 8,
    kMenuAbout = 9,
    kMenuDebugLogs = 10,
};

// Builds the window (240 x 320) with its menu bar and controls into `viewer`.
Fl_Double_Window* build_main_window(Viewer& viewer);
// Deletes the window and forgets its widgets (tests build a fresh one per case).
void destroy_main_window(Viewer& viewer);

// Toolkit callbacks of the window; each finds the viewer through the window.
void menu_cb(Fl_Widget* widget, void* entry);
void main_window_cb(Fl_Widget* widget, void* data);
void region_choice_cb(Fl_Widget* widget, void* data);
void url_input_cb(Fl_Widget* widget, void* data);
void load_html_cb(Fl_Widget* widget, void* window);
// The "Result:" output: shows the result it holds in a message box.
void result_output_cb(Fl_Widget* widget, void* data);

// What the commands do once they have their file.
// File/Load HTML: leaves application mode and shows the dialog in the current region.
void load_html_file(Viewer& viewer, const std::string& path);
// Tools/Debug logs: sends the log to the file (the GUI log mask 255); false after "Cannot create
// %s\n". stop_debug_log puts the log back on standard error.
bool start_debug_log(Viewer& viewer, const std::string& path);
void stop_debug_log(Viewer& viewer);
// The URL input's dialog becomes the current region's and is shown.
void take_dialog_path(Viewer& viewer, const std::string& path);

} // namespace panelscope
