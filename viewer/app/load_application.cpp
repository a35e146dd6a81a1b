#include "load_application.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "config_file.h"
#include "file_chooser.h"
#include "region_dialog.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/manifest.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/tools/value_editor.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <vector>

namespace panelscope {

namespace {

// The mode is on as soon as a manifest is chosen: a failed load leaves it on, with the suffix.
void enterAppMode(Viewer& viewer, const std::string& manifest_path)
{
    viewer.app_mode = true;
    if (Fl_Double_Window* window = viewer.main_window)
        window->copy_label(app_mode_title(window->label() ? window->label() : "").c_str());
    viewer_settings().set("Config", "default_dir", qorhtml::dirName(manifest_path));
    save_viewer_settings();
}

// Region 0 becomes the chosen region with no dialog data of its own; its index, or -1 after the
// alert. A record without a group (after a bad layout line) cannot show the desktop dialog.
int chooseRegionZero(Viewer& viewer)
{
    const std::vector<int> found = showable_regions(viewer.regions, 0);
    if (found.empty()) {
        viewer_ask().alert("Region 0 does not exist. Please update the configuration or select another one");
        return -1;
    }
    const int index = found.front();
    if (viewer.region_chooser) {
        viewer.region_chooser->value(index);
        take_region_choice(viewer);
    }
    RegionView& region = viewer.regions[index];
    region.returns.clear();
    region.values.clear();
    region.text.clear();
    region.menu.clear();
    region.selected = 0;
    return index;
}

} // namespace

void load_application(Viewer& viewer)
{
    std::string path;
    if (choose_file(path, viewer_settings().get("Config", "default_dir", "."),
                    "Application manifest\t*.{mft}\n", "Load App", false))
        load_application(viewer, path);
}

void load_application(Viewer& viewer, const std::string& path)
{
    enterAppMode(viewer, path);
    Manifest manifest;
    if (!read_manifest(path, manifest, viewer_ask()))
        return;
    const int index = chooseRegionZero(viewer);
    if (index < 0)
        return;
    ApplicationDirs dirs;
    if (!locate_application(path, manifest, viewer.terminal_model_id, viewer.display_code, dirs,
                            viewer_ask()))
        return;
    viewer.app_resource_dir = dirs.resources;
    viewer.app_flash_dir = dirs.flash;
    // every later dialog of the application, here and on the terminal, takes the application's
    // sheet; made absolute, so that joining it to the gui.ini's directory leaves it as it is
    viewer.config.stylesheet = qorhtml::joinPath(qorhtml::currentDir(), dirs.stylesheet);

    RegionView& region = viewer.regions[index];
    region.values = application_values(manifest, dirs.base);
    show_editor_values(region.values);

    if (viewer.dialog_path_input)
        viewer.dialog_path_input->value(dirs.desktop.c_str());
    if (viewer.result_output)
        viewer.result_output->value("None");
    region.url = dirs.desktop;
    region.stamp = dialog_mtime(dirs.desktop);
    region.result = "None";
    region.basedir = qorhtml::dirName(dirs.desktop);
    region.root = region.basedir;
    show_region(viewer, index, kShowLocal | kShowTerminal);
}

} // namespace panelscope
