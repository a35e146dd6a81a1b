#pragma once

#include "viewer/files/device_file.h"
#include "viewer/files/gui_config.h"
#include "viewer/files/region_view.h"
#include "viewer/results/performance_report.h"
#include "viewer/results/rearm_pacing.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Double_Window;
class Fl_Group;
class Fl_Image;
class Fl_Input;
class Fl_Menu_Bar;
class Fl_Output;
class Fl_Widget;
class Fl_Window;

namespace panelscope {

class PrinterWindow;
struct Viewer;

// What a key button carries as its user data: the window and the key's virtual-key code.
struct KeyButtonRecord {
    Fl_Window* window = nullptr;
    int code = 0;
};

// The sends of one region's dialog to the terminal that wait for a pause; a pending one is a
// timeout naming the record.
struct TerminalRearm {
    Viewer* viewer = nullptr;
    int region_id = 0;
    RearmPacing pacing;
    // While a terminal's answer is handled: the dialogs it brings keep the run of quick answers
    // going, and wait hold_ms before they go to the terminal (0: they go at once).
    bool answering = false;
    int64_t hold_ms = 0;
    // A dialog shown here already that goes to the terminal when the pause ends: its path and its
    // processed text (held is false when the pending send is the same dialog again).
    bool held = false;
    std::string held_path;
    std::string held_text;
};

// How the problems of a device file reach the user.
enum class DeviceReports {
    Boxes,          // the toolkit's boxes
    BoxesAndStderr, // the boxes, and each alert on standard error too
    StderrOnly,     // standard error alone: nobody may be there to close a box
};

// The viewer's state, in one place: made once by the program (panelscope_main; a test makes its
// own) and handed to its windows and commands. The main window's user data points to it, so that
// every callback of the window finds it. Main thread only: the terminal link's receive thread
// posts its replies to the main thread and never touches it. It lives as long as the windows,
// timeouts and descriptor watches that name it: the program keeps it to the end.
struct Viewer {
    Viewer();
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The device file and the gui.ini in use.
    std::string device_path;
    std::string config_path;
    // What the gui.ini gave: key map, dialog font, separators, style sheet.
    ViewerConfig config;
    // The region table in [layout] order and the index of the region chosen in the region chooser.
    std::vector<RegionView> regions;
    int current_region = 0;
    // The timings of the local rendering and of the terminal's answer.
    DialogStatistics pc_statistics;
    DialogStatistics terminal_statistics;
    // Application mode: an application runs from its manifest; its flash and resource directories.
    bool app_mode = false;
    std::string app_flash_dir;
    std::string app_resource_dir;
    // The terminal model of the device file and its display code ("240x320C15T").
    std::string terminal_model_id;
    std::string display_code;
    // Whether dialogs go to a terminal too, and the text of the address dialog.
    bool terminal_connected = false;
    std::string terminal_address_text;

    // The main window and its controls (build_main_window); null before.
    Fl_Double_Window* main_window = nullptr;
    Fl_Menu_Bar* main_menu = nullptr;
    Fl_Choice* region_chooser = nullptr;
    Fl_Input* dialog_path_input = nullptr;
    Fl_Button* reload_button = nullptr;
    Fl_Button* browse_button = nullptr;
    Fl_Button* connect_button = nullptr;
    Fl_Output* result_output = nullptr;
    Fl_Button* screenshot_button = nullptr;
    // Made by the first read_device_file; null before. The key buttons in the order of kDeviceKeys.
    Fl_Box* shape_box = nullptr;
    Fl_Group* display_group = nullptr;
    std::array<Fl_Button*, kDeviceKeyCount> key_buttons{};
    std::array<KeyButtonRecord, kDeviceKeyCount> key_records;
    // The shape picture in use, owned here (released when replaced); null before the first.
    Fl_Image* device_picture = nullptr;
    // Started to write a screenshot, the viewer may run unattended: while it starts, what keeps a
    // device from loading goes to standard error alone, so that the screenshot follows without a
    // person; afterwards alerts go to standard error as well as into their boxes.
    DeviceReports device_reports = DeviceReports::Boxes;
    // The terminal-address dialog while it is open, else null.
    Fl_Window* address_dialog = nullptr;

    // The "Printer Output" window, made by the first printing request; null before.
    std::unique_ptr<PrinterWindow> printer_window;
    // The log file of Tools/Debug logs while it is on.
    FILE* debug_log = nullptr;
    // Script exits handled from inside a template pass, counted while they run.
    int nested_exits = 0;
    // The terminal re-sends of each region's dialog, by region id.
    std::map<int, TerminalRearm> rearms;
};

// The viewer of a widget of the main window (through the window's user data).
Viewer& viewer_of(Fl_Widget* widget);

} // namespace panelscope
