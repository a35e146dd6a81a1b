#include "main_window.h"

#include "button_images.h"
#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "config_file.h"
#include "device_window.h"
#include "file_chooser.h"
#include "gui/service/hooks.h"
#include "load_application.h"
#include "result_handler.h"
#include "screenshot.h"
#include "show_region.h"
#include "terminal_connect.h"
#include "viewer/ask.h"
#include "viewer/debug_log_file.h"
#include "viewer/dialog_files.h"
#include "viewer/performance_report.h"
#include "viewer/region_view.h"
#include "viewer/tools/console.h"
#include "viewer/tools/dat_file_editor.h"
#include "viewer/tools/value_editor.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_state.h"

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
#include <mutex>

Fl_Double_Window* main_window = nullptr;
Fl_Menu_Bar* main_menu = nullptr;
Fl_Choice* region_chooser = nullptr;
Fl_Input* dialog_path_input = nullptr;
Fl_Button* reload_button = nullptr;
Fl_Button* browse_button = nullptr;
Fl_Button* connect_button = nullptr;
Fl_Output* result_output = nullptr;
Fl_Button* screenshot_button = nullptr;
Fl_Box* shape_box = nullptr;
Fl_Group* display_group = nullptr;
std::array<Fl_Button*, kDeviceKeyCount> key_buttons{};

namespace {

constexpr int kInitialWidth = 240;
constexpr int kInitialHeight = 320;
constexpr int kRow = 25;

// The log file of Tools/Debug logs while it is on.
FILE* gDebugLog = nullptr;

// The menu entries in the order they are added.
struct MenuEntrySpec {
    const char* label;
    int shortcut;
    MenuEntryNumber number;
    int flags;
};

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

void remember(const char* key, const std::string& value)
{
    viewer_settings().set("Config", key, value);
    save_viewer_settings();
}

void selectDeviceCommand()
{
    std::string path;
    if (choose_file(path, qorhtml::dirName(setting("default_device", "")), "Device definition\t*.def\n",
                    "Select Device", false))
        select_device(path);
}

void loadConfigurationCommand()
{
    std::string path;
    if (choose_file(path, setting("default_dir", ""), "GUI configuration\t*.ini\n", "Load Configuration",
                    false))
        load_configuration(path);
}

void debugLogsCommand()
{
    Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(main_menu->mvalue());
    if (!item)
        return;
    if (!item->value()) {
        stop_debug_log();
        return;
    }
    std::string path;
    if (!choose_file(path, setting("default_png_dir", "."), "Log file\t*.{txt,log}\n", "Select log file",
                     true) ||
        !start_debug_log(path))
        item->clear();
}

// The values the value editor starts with: the current region's (none without a valid region).
std::map<std::string, std::string> currentRegionValues()
{
    std::lock_guard<std::mutex> lock(region_mutex);
    if (current_region < 0 || current_region >= static_cast<int>(regions.size()))
        return {};
    return regions[current_region].values;
}

void showAbout()
{
    message_format(viewer_ask(), "panelscope version %d.%d.%d%s\n\nDevice: %s\nConfig: %s", 2, 20, 1, "",
                   device_path.c_str(), config_path.c_str());
}

} // namespace

Fl_Double_Window* build_main_window()
{
    Fl_Group::current(nullptr);
    main_window = new Fl_Double_Window(kInitialWidth, kInitialHeight);
    main_window->callback(main_window_cb);
    // the controls keep their places: read_device_file lays the window out itself
    main_window->resizable(nullptr);

    main_menu = new Fl_Menu_Bar(0, 0, kInitialWidth, kRow);
    for (const MenuEntrySpec& entry : kMenuEntries)
        main_menu->add(entry.label, entry.shortcut, menu_cb, reinterpret_cast<void*>(intptr_t(entry.number)),
                       entry.flags);

    region_chooser = new Fl_Choice(0, kRow, 95, kRow);
    region_chooser->down_box(FL_BORDER_BOX);
    region_chooser->callback(region_choice_cb);

    dialog_path_input = new Fl_Input(95, kRow, kInitialWidth - 170, kRow);
    dialog_path_input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    dialog_path_input->callback(url_input_cb);

    reload_button = new Fl_Button(kInitialWidth - 75, kRow, kRow, kRow);
    reload_button->image(button_image(ButtonImage::Reload));
    reload_button->callback(url_input_cb);

    browse_button = new Fl_Button(kInitialWidth - 50, kRow, kRow, kRow, "...");
    browse_button->callback(load_html_cb, main_window);

    connect_button = new Fl_Button(kInitialWidth - kRow, kRow, kRow, kRow);
    connect_button->image(button_image(ButtonImage::TerminalCross));
    connect_button->callback(connect_button_cb);

    result_output = new Fl_Output(95, 2 * kRow, kInitialWidth - 95, kRow, "Result:");
    result_output->color(16);
    result_output->callback(result_output_cb);
    result_output->when(FL_WHEN_ENTER_KEY_ALWAYS);

    screenshot_button = new Fl_Button(0, 2 * kRow, kRow, kRow);
    screenshot_button->image(button_image(ButtonImage::Camera));
    screenshot_button->deimage(button_image(ButtonImage::CameraInactive));
    screenshot_button->callback(screenshot_button_cb, main_window);

    main_window->end();
    return main_window;
}

void destroy_main_window()
{
    delete main_window;
    main_window = nullptr;
    main_menu = nullptr;
    region_chooser = nullptr;
    dialog_path_input = nullptr;
    reload_button = browse_button = connect_button = screenshot_button = nullptr;
    result_output = nullptr;
    shape_box = nullptr;
    display_group = nullptr;
    key_buttons.fill(nullptr);
    forget_device_picture();
}

void place_controls(int width)
{
    main_menu->resize(0, 0, width, kRow);
    region_chooser->resize(0, kRow, 95, kRow);
    dialog_path_input->resize(95, kRow, width - 170, kRow);
    reload_button->resize(width - 75, kRow, kRow, kRow);
    browse_button->resize(width - 50, kRow, kRow, kRow);
    connect_button->resize(width - kRow, kRow, kRow, kRow);
    result_output->resize(95, 2 * kRow, width - 95, kRow);
    screenshot_button->resize(0, 2 * kRow, kRow, kRow);
}

void install_default_region()
{
    current_region = 0;
    {
        std::lock_guard<std::mutex> lock(region_mutex);
        regions.assign(1, RegionView());
        display_group->clear();
        display_group->begin();
        regions[0].id = 0;
        regions[0].group =
            new Fl_Group(display_group->x(), display_group->y(), display_group->w(), display_group->h());
        regions[0].group->end();
        display_group->resizable(regions[0].group);
        region_chooser->clear();
        region_chooser->add("0");
        display_group->end();
    }
    region_chooser->value(current_region);
    dialog_path_input->value("");
    result_output->value("None");
    region_choice_cb(region_chooser, nullptr);
}

void menu_cb(Fl_Widget*, void* entry)
{
    switch (static_cast<int>(reinterpret_cast<intptr_t>(entry))) {
    case kMenuSelectDevice:
        selectDeviceCommand();
        break;
    case kMenuLoadConfiguration:
        loadConfigurationCommand();
        break;
    case kMenuLoadHtml:
        load_html_cb(nullptr, main_window);
        break;
    case kMenuLoadApplication:
        load_application();
        break;
    case kMenuQuit:
        std::exit(0);
    case kMenuPerformance:
        viewer_ask().message(performance_report(pc_statistics, terminal_statistics));
        break;
    case kMenuValueEditor:
        open_value_editor(currentRegionValues());
        break;
    case kMenuDataFileEditor:
        open_data_file_editor();
        break;
    case kMenuConsole:
        open_console();
        break;
    case kMenuDebugLogs:
        debugLogsCommand();
        break;
    case kMenuAbout:
        showAbout();
        break;
    default:
        break;
    }
}

void main_window_cb(Fl_Widget*, void*)
{
    // Escape reaches a window's callback as a shortcut: it never closes the viewer
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    std::exit(0);
}

void region_choice_cb(Fl_Widget*, void*)
{
    if (current_region >= 0 && current_region < static_cast<int>(regions.size())) {
        RegionView& old = regions[current_region];
        old.url = dialog_path_input->value();
        old.stamp = dialog_mtime(old.url);
        old.result = result_output->value();
        take_editor_values(old.values);
    }
    const int chosen = region_chooser->value();
    if (chosen < 0 || chosen >= static_cast<int>(regions.size()))
        return;
    current_region = chosen;
    dialog_path_input->value(regions[chosen].url.c_str());
    result_output->value(regions[chosen].result.c_str());
    show_editor_values(regions[chosen].values);
}

void url_input_cb(Fl_Widget* widget, void*)
{
    // the input calls back for Enter and keypad Enter alike; only Enter (or the button) loads
    if (widget != reload_button && Fl::event_key() != FL_Enter)
        return;
    take_dialog_path(dialog_path_input->value());
}

void take_dialog_path(const std::string& path)
{
    if (current_region < 0 || current_region >= static_cast<int>(regions.size()))
        return;
    RegionView& region = regions[current_region];
    region.url = path;
    region.stamp = dialog_mtime(path);
    region.result = "None";
    result_output->value("None");
    if (path.empty()) {
        region.basedir.clear();
        return;
    }
    region.basedir = qorhtml::dirName(path);
    region.root = region.basedir;
    show_region(current_region, kShowLocal | kShowTerminal);
}

void load_html_cb(Fl_Widget*, void*)
{
    std::string path;
    if (choose_file(path, setting("default_dir", "."), "HTML file\t*.{html,tmpl}\n", "Load HTML file", false))
        load_html_file(path);
}

void load_html_file(const std::string& path)
{
    app_mode = false;
    app_flash_dir.clear();
    if (const char* label = main_window->label()) {
        const std::string title = label;
        const size_t cut = title.find(" (");
        if (cut != std::string::npos)
            main_window->copy_label(title.substr(0, cut).c_str());
    }
    remember("default_dir", qorhtml::dirName(path));
    dialog_path_input->value(path.c_str());
    take_dialog_path(path);
}

void select_device(const std::string& path)
{
    // a device that did not load is not taken: every later start would come up empty with it
    if (!read_device_file(path))
        return;
    device_path = path;
    remember("default_device", path);
}

bool start_debug_log(const std::string& path)
{
    // kept in memory only: saved with the next save of the settings
    viewer_settings().set("Config", "default_png_dir", qorhtml::dirName(path));
    FILE* file = open_debug_log_file(path, viewer_ask());
    if (!file) {
        message_format(viewer_ask(), "Cannot create %s\n", path.c_str());
        return false;
    }
    FILE* old = gDebugLog;
    qorhtml::dbgLogSetFile(file);
    gDebugLog = file;
    if (old)
        std::fclose(old);
    qorgui::uiSetLogMask(qorhtml::kLogMaskAll);
    return true;
}

void stop_debug_log()
{
    qorgui::uiSetLogMask(qorhtml::kLogMaskNone);
    qorhtml::dbgLogSetFile(stderr);
    if (gDebugLog)
        std::fclose(gDebugLog);
    gDebugLog = nullptr;
}
