/*
 * Builds the viewer's main window and carries out its commands. The widgets hang on the shared
 * Viewer, and the callbacks find it from their widget or from the window passed as data. File
 * commands ask for a path and then hand it to a function of their own; a typed path, the reload
 * button and a chosen HTML file all end in take_dialog_path(), which updates the current region
 * and shows it. The debug log commands switch the logger between a chosen file and standard error.
 */
#include "main_window.h"

#include "button_images.h"
#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "config_file.h"
#include "device_window.h"
#include "file_chooser.h"
#include "load_application.h"
#include "region_dialog.h"
#include "screenshot.h"
#include "service/hooks.h"
#include "terminal_connect.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/debug_log_file.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/results/dialog_result.h"
#include "viewer/results/performance_report.h"
#include "viewer/tools/console.h"
#include "viewer/tools/dat_file_editor.h"
#include "viewer/tools/value_editor.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace panelscope {

namespace {

constexpr int kInitialWidth = 240;
constexpr int kInitialHeight = 320;
constexpr int kRow = 25;

// The menu entries in the order they are added.
struct MenuEntrySpec {
    const char* label;
    int shortcut;
    MenuEntryNumber number;
    int flags;
};

// The part before the slash names the submenu, an ampersand marks the access key, and a shortcut
// of 0 means none. Debug logs is the one toggle, whose state debugLogsCommand() reads.
constexpr MenuEntrySpec kMenuEntries[] = {
    {"&File/Select Device", 0, kMenuSelectDevice, 0},
    {"&File/Load &Configuration", FL_CTRL + 'c', kMenuLoadConfiguration, 0},
    {"&File/Load &HTML", FL_CTRL + 'h', kMenuLoadHtml, 0},
    {"&File/Load &Application", FL_CTRL + 'a', kMenuLoadApplication, 0},
    {"&File/&Quit", FL_CTRL + 'q', kMenuQuit, 0},
    {"&Tools/&Value editor", FL_CTRL + 'e', kMenuValueEditor, 0},
    {"&Tools/&Data file editor", FL_CTRL + 'd', kMenuDataFileEditor, 0},
    {"&Tools/&JavaScript console", FL_CTRL + 'j', kMenuConsole, 0},
    {"&Tools/&Performance", FL_CTRL + 'p', kMenuPerformance, 0},
    {"&Tools/Debug &logs", FL_CTRL + 'l', kMenuDebugLogs, FL_MENU_TOGGLE},
    {"&Help/About", 0, kMenuAbout, 0},
};

std::string setting(const char* key, const char* fallback)
{
    return viewer_settings().get("Config", key, fallback);
}

// Saves at once, and values that were set earlier but kept in memory go out with it.
void remember(const char* key, const std::string& value)
{
    viewer_settings().set("Config", key, value);
    save_viewer_settings();
}

void selectDeviceCommand(Viewer& viewer)
{
    std::string path;
    if (choose_file(path, qorhtml::dirName(setting("default_device", "")), "Device definition\t*.def\n",
                    "Select Device", false))
        select_device(viewer, path);
}

void loadConfigurationCommand(Viewer& viewer)
{
    std::string path;
    if (choose_file(path, setting("default_dir", ""), "GUI configuration\t*.ini\n", "Load Configuration",
                    false))
        load_configuration(viewer, path);
}

void debugLogsCommand(Viewer& viewer)
{
    // mvalue() is the item last picked; the const is cast away because its check mark may have to
    // be cleared below.
    Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(viewer.main_menu->mvalue());
    if (!item)
        return;
    // FLTK flips a toggle item before calling back, so the value is already the new state: off
    // means stop logging.
    if (!item->value()) {
        stop_debug_log(viewer);
        return;
    }
    std::string path;
    // A cancelled choice and a log that cannot be started both take the check mark off again, so
    // the menu does not show a start that failed.
    if (!choose_file(path, setting("default_png_dir", "."), "Log file\t*.{txt,log}\n", "Select log file",
                     true) ||
        !start_debug_log(viewer, path))
        item->clear();
}

// The values the value editor starts with: the current region's (none without a valid region).
std::map<std::string, std::string> currentRegionValues(const Viewer& viewer)
{
    if (viewer.current_region < 0 || viewer.current_region >= static_cast<int>(viewer.regions.size()))
        return {};
    return viewer.regions[viewer.current_region].values;
}

void showAbout(const Viewer& viewer)
{
    message_format(viewer_ask(), "panelscope version %d.%d.%d%s\n\nDevice: %s\nConfig: %s", 2, 20, 1, "",
                   viewer.device_path.c_str(), viewer.config_path.c_str());
}

} // namespace

Fl_Double_Window* build_main_window(Viewer& viewer)
{
    // With no current group the window becomes a top-level one; its constructor then makes it the
    // current group, and the widgets made up to end() become its children.
    Fl_Group::current(nullptr);
    auto* window = new Fl_Double_Window(kInitialWidth, kInitialHeight);
    viewer.main_window = window;
    window->callback(main_window_cb, &viewer);
    // the controls keep their places: read_device_file lays the window out itself
    window->resizable(nullptr);

    viewer.main_menu = new Fl_Menu_Bar(0, 0, kInitialWidth, kRow);
    for (const MenuEntrySpec& entry : kMenuEntries)
        viewer.main_menu->add(entry.label, entry.shortcut, menu_cb,
                              reinterpret_cast<void*>(intptr_t(entry.number)), entry.flags);

    viewer.region_chooser = new Fl_Choice(0, kRow, 95, kRow);
    viewer.region_chooser->down_box(FL_BORDER_BOX);
    viewer.region_chooser->callback(region_choice_cb);

    // At 240 pixels the input is 240 - 170 = 70 wide and ends at 165, where the reload button
    // starts; browse follows at 190 and connect at 215, ending at 240.
    viewer.dialog_path_input = new Fl_Input(95, kRow, kInitialWidth - 170, kRow);
    // Calls back on Enter even when the text is unchanged, so the same path can be loaded again.
    viewer.dialog_path_input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    viewer.dialog_path_input->callback(url_input_cb);

    viewer.reload_button = new Fl_Button(kInitialWidth - 75, kRow, kRow, kRow);
    viewer.reload_button->image(button_image(ButtonImage::Reload));
    viewer.reload_button->callback(url_input_cb);

    viewer.browse_button = new Fl_Button(kInitialWidth - 50, kRow, kRow, kRow, "...");
    viewer.browse_button->callback(load_html_cb, window);

    viewer.connect_button = new Fl_Button(kInitialWidth - kRow, kRow, kRow, kRow);
    viewer.connect_button->image(button_image(ButtonImage::TerminalCross));
    viewer.connect_button->callback(connect_button_cb);

    viewer.result_output = new Fl_Output(95, 2 * kRow, kInitialWidth - 95, kRow, "Result:");
    viewer.result_output->color(16);
    viewer.result_output->callback(result_output_cb);
    viewer.result_output->when(FL_WHEN_ENTER_KEY_ALWAYS);

    viewer.screenshot_button = new Fl_Button(0, 2 * kRow, kRow, kRow);
    viewer.screenshot_button->image(button_image(ButtonImage::Camera));
    viewer.screenshot_button->deimage(button_image(ButtonImage::CameraInactive));
    viewer.screenshot_button->callback(screenshot_button_cb, window);

    window->end();
    return window;
}

void destroy_main_window(Viewer& viewer)
{
    // Deleting the window deletes its children, so the stored pointers are cleared with it;
    // create_key_buttons(), for one, makes a button just where its slot is null.
    delete viewer.main_window;
    viewer.main_window = nullptr;
    viewer.main_menu = nullptr;
    viewer.region_chooser = nullptr;
    viewer.dialog_path_input = nullptr;
    viewer.reload_button = viewer.browse_button = viewer.connect_button = viewer.screenshot_button = nullptr;
    viewer.result_output = nullptr;
    viewer.shape_box = nullptr;
    viewer.display_group = nullptr;
    viewer.key_buttons.fill(nullptr);
    // Comes after the window is deleted, so none of its widgets still shows the picture when it is
    // released.
    forget_device_picture(viewer);
}

void menu_cb(Fl_Widget* widget, void* entry)
{
    Viewer& viewer = viewer_of(widget);
    switch (static_cast<int>(reinterpret_cast<intptr_t>(entry))) {
    case kMenuSelectDevice:
        selectDeviceCommand(viewer);
        break;
    case kMenuLoadConfiguration:
        loadConfigurationCommand(viewer);
        break;
    case kMenuLoadHtml:
        load_html_cb(nullptr, viewer.main_window);
        break;
    case kMenuLoadApplication:
        load_application(viewer);
        break;
    case kMenuQuit:
        std::exit(0);
    case kMenuPerformance:
        viewer_ask().message(performance_report(viewer.pc_statistics, viewer.terminal_statistics));
        break;
    case kMenuValueEditor:
        open_value_editor(currentRegionValues(viewer));
        break;
    case kMenuDataFileEditor:
        open_data_file_editor();
        break;
    case kMenuConsole:
        open_console();
        break;
    case kMenuDebugLogs:
        debugLogsCommand(viewer);
        break;
    case kMenuAbout:
        showAbout(viewer);
        break;
    default:
        break;
    }
}

// Other events that reach this callback, such as a click on the window's close button, end the
// program.
void main_window_cb(Fl_Widget*, void*)
{
    // Escape reaches a window's callback as a shortcut: it never closes the viewer
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    std::exit(0);
}

void region_choice_cb(Fl_Widget* widget, void*)
{
    take_region_choice(viewer_of(widget));
}

void url_input_cb(Fl_Widget* widget, void*)
{
    Viewer& viewer = viewer_of(widget);
    // the input calls back for Enter and keypad Enter alike; only Enter (or the button) loads
    if (widget != viewer.reload_button && Fl::event_key() != FL_Enter)
        return;
    take_dialog_path(viewer, viewer.dialog_path_input->value());
}

// Makes `path` the current region's dialog and shows it locally and on the terminal. Without a
// valid current region it does nothing.
void take_dialog_path(Viewer& viewer, const std::string& path)
{
    if (viewer.current_region < 0 || viewer.current_region >= static_cast<int>(viewer.regions.size()))
        return;
    RegionView& region = viewer.regions[viewer.current_region];
    region.url = path;
    region.stamp = dialog_mtime(path);
    region.result = "None";
    viewer.result_output->value("None");
    // An empty path resets the region's url, result and base directory but ends before anything is
    // shown.
    if (path.empty()) {
        region.basedir.clear();
        return;
    }
    region.basedir = qorhtml::dirName(path);
    region.root = region.basedir;
    show_region(viewer, viewer.current_region, kShowLocal | kShowTerminal);
}

// The viewer comes from the window passed as data, not from the widget, because menu_cb() calls
// this with a null widget.
void load_html_cb(Fl_Widget*, void* window)
{
    Viewer& viewer = viewer_of(static_cast<Fl_Widget*>(window));
    std::string path;
    if (choose_file(path, setting("default_dir", "."), "HTML file\t*.{html,tmpl}\n", "Load HTML file", false))
        load_html_file(viewer, path);
}

void result_output_cb(Fl_Widget* widget, void*)
{
    const auto* output = static_cast<Fl_Output*>(widget);
    if (!output)
        return;
    viewer_ask().message(result_message(output->value() ? output->value() : ""));
}

// Loading plain HTML leaves application mode first: the flag, the flash directory and the title
// suffix go, then the path is shown in the input and taken like a typed one.
void load_html_file(Viewer& viewer, const std::string& path)
{
    viewer.app_mode = false;
    viewer.app_flash_dir.clear();
    if (const char* label = viewer.main_window->label()) {
        const std::string title = label;
        // Everything from the first " (" on is dropped: "Model (x)" becomes "Model", and a title
        // without it stays as it is.
        const size_t cut = title.find(" (");
        if (cut != std::string::npos)
            viewer.main_window->copy_label(title.substr(0, cut).c_str());
    }
    remember("default_dir", qorhtml::dirName(path));
    viewer.dialog_path_input->value(path.c_str());
    take_dialog_path(viewer, path);
}

bool start_debug_log(Viewer& viewer, const std::string& path)
{
    // kept in memory only: saved with the next save of the settings
    viewer_settings().set("Config", "default_png_dir", qorhtml::dirName(path));
    // The new file is opened before the logger is switched, so a failure here leaves the logger's
    // output where it was.
    FILE* file = open_debug_log_file(path, viewer_ask());
    if (!file) {
        message_format(viewer_ask(), "Cannot create %s\n", path.c_str());
        return false;
    }
    FILE* old = viewer.debug_log;
    // The logger is moved to the new file before the old one is closed, so it does not hold a
    // closed stream in between.
    qorhtml::dbgLogSetFile(file);
    viewer.debug_log = file;
    if (old)
        std::fclose(old);
    qorgui::uiSetLogMask(qorhtml::kLogMaskAll);
    return true;
}

void stop_debug_log(Viewer& viewer)
{
    // The mirror of starting: logging is masked off and the logger pointed at standard error
    // before the file is closed. With no log open there is nothing to close.
    qorgui::uiSetLogMask(qorhtml::kLogMaskNone);
    qorhtml::dbgLogSetFile(stderr);
    if (viewer.debug_log)
        std::fclose(viewer.debug_log);
    viewer.debug_log = nullptr;
}

} // namespace panelscope
