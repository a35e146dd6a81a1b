#include "load_application.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "file_chooser.h"
#include "main_window.h"
#include "show_region.h"
#include "viewer/ask.h"
#include "viewer/dialog_files.h"
#include "viewer/manifest.h"
#include "viewer/region_view.h"
#include "viewer/tools/value_editor.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_state.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <mutex>
#include <vector>

namespace {

// The mode is on as soon as a manifest is chosen: a failed load leaves it on, with the suffix.
void enterAppMode(const std::string& manifest_path)
{
    app_mode = true;
    if (main_window)
        main_window->copy_label(app_mode_title(main_window->label() ? main_window->label() : "").c_str());
    viewer_settings().set("Config", "default_dir", qorhtml::dirName(manifest_path));
    save_viewer_settings();
}

// Region 0 becomes the chosen region with no dialog data of its own; its index, or -1 after the
// alert. A record without a group (after a bad layout line) cannot show the desktop dialog.
int chooseRegionZero()
{
    const std::vector<int> found = showable_regions(regions, 0);
    if (found.empty()) {
        viewer_ask().alert("Region 0 does not exist. Please update the configuration or select another one");
        return -1;
    }
    const int index = found.front();
    if (region_chooser) {
        region_chooser->value(index);
        region_choice_cb(region_chooser, nullptr);
    }
    std::lock_guard<std::mutex> lock(region_mutex);
    RegionView& region = regions[index];
    region.returns.clear();
    region.values.clear();
    region.text.clear();
    region.menu.clear();
    region.selected = 0;
    return index;
}

} // namespace

void load_application()
{
    std::string path;
    if (choose_file(path, viewer_settings().get("Config", "default_dir", "."),
                    "Application manifest\t*.{mft}\n", "Load App", false))
        load_application(path);
}

void load_application(const std::string& path)
{
    enterAppMode(path);
    Manifest manifest;
    if (!read_manifest(path, manifest, viewer_ask()))
        return;
    const int index = chooseRegionZero();
    if (index < 0)
        return;
    ApplicationDirs dirs;
    if (!locate_application(path, manifest, terminal_model_id, display_code, dirs, viewer_ask()))
        return;
    app_resource_dir = dirs.resources;
    app_flash_dir = dirs.flash;
    // every later dialog of the application, here and on the terminal, takes the application's
    // sheet; made absolute, so that joining it to the gui.ini's directory leaves it as it is
    viewer_config.stylesheet = qorhtml::joinPath(qorhtml::currentDir(), dirs.stylesheet);

    RegionView& region = regions[index];
    region.values = application_values(manifest, dirs.base);
    show_editor_values(region.values);

    if (dialog_path_input)
        dialog_path_input->value(dirs.desktop.c_str());
    if (result_output)
        result_output->value("None");
    region.url = dirs.desktop;
    region.stamp = dialog_mtime(dirs.desktop);
    region.result = "None";
    region.basedir = qorhtml::dirName(dirs.desktop);
    region.root = region.basedir;
    show_region(index, kShowLocal | kShowTerminal);
}
