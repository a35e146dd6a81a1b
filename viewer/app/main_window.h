#pragma once

#include "viewer/device_file.h"

#include <array>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Double_Window;
class Fl_Group;
class Fl_Input;
class Fl_Menu_Bar;
class Fl_Output;
class Fl_Widget;
class Fl_Window;

// The viewer's main window: a row of controls on top, then the terminal's shape picture with its
// display group (the parent of the region groups) and invisible buttons over the printed keys.
// Built once; main thread only.
extern Fl_Double_Window* main_window;
extern Fl_Menu_Bar* main_menu;
extern Fl_Choice* region_chooser;
extern Fl_Input* dialog_path_input;
extern Fl_Button* reload_button;
extern Fl_Button* browse_button;
extern Fl_Button* connect_button;
extern Fl_Output* result_output;
extern Fl_Button* screenshot_button;
// Made by the first read_device_file; null before.
extern Fl_Box* shape_box;
extern Fl_Group* display_group;
// The key buttons in the order of kDeviceKeys.
extern std::array<Fl_Button*, kDeviceKeyCount> key_buttons;

// What a key button carries as its user data: the window and the key's virtual-key code.
struct KeyButtonRecord {
    Fl_Window* window = nullptr;
    int code = 0;
};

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

// Builds the window (240 x 320) with its menu bar and controls; the globals above point into it.
Fl_Double_Window* build_main_window();
// Deletes the window and empties the globals (tests build a fresh one per case).
void destroy_main_window();
// Moves the controls for a window `width` pixels wide.
void place_controls(int width);

// Start-up: one region 0 over the whole display group, chosen in the region chooser.
void install_default_region();

// Toolkit callbacks of the window.
void menu_cb(Fl_Widget* widget, void* entry);
void main_window_cb(Fl_Widget* widget, void* data);
void region_choice_cb(Fl_Widget* widget, void* data);
void url_input_cb(Fl_Widget* widget, void* data);
void load_html_cb(Fl_Widget* widget, void* data);

// What the commands do once they have their file.
// File/Select Device: reads the device file and, when it loaded, takes it as the device in use
// and remembers it in the settings.
void select_device(const std::string& path);
// File/Load HTML: leaves application mode and shows the dialog in the current region.
void load_html_file(const std::string& path);
// Tools/Debug logs: sends the log to the file (the GUI log mask 255); false after "Cannot create
// %s\n". stop_debug_log puts the log back on standard error.
bool start_debug_log(const std::string& path);
void stop_debug_log();
// The URL input's dialog becomes the current region's and is shown.
void take_dialog_path(const std::string& path);
