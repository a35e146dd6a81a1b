/*
 * Keeps the regions of the display in step with the region chooser and the input widgets. Both a
 * configuration file and the start-up default rebuild the display group's children, the region
 * list and the chooser entries together, then call take_region_choice to bring the widgets in
 * line. That function stores what the widgets show into the current region before it shows
 * another, so the widgets must be reset before it runs on fresh regions.
 */
#include "config_file.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "terminal_connect.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/region_layout.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/tools/value_editor.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

namespace panelscope {

namespace {

// A region's group with the flat box that fills it; the display group is open for children.
Fl_Group* makeRegionGroup(Fl_Group* display_group, const RegionBox& box)
{
    // A new Fl_Group opens itself, so the box lands inside it; end() reopens the parent, without
    // which the next region would be nested in this one. The display group owns the result and
    // deletes it in clear().
    auto* group = new Fl_Group(box.x, box.y, box.w, box.h);
    new Fl_Box(FL_FLAT_BOX, box.x, box.y, box.w, box.h, nullptr);
    group->end();
    // a later growing region replaces an earlier one as the resizable child
    if (box.grows)
        display_group->resizable(group);
    return group;
}

} // namespace

void read_config_file(Viewer& viewer, const std::string& path)
{
    std::string layout;
    if (!read_config_sections(path, viewer.config, layout, viewer_ask()))
        return;
    // Checked only after the read, so the settings in viewer.config are taken even when there are
    // no widgets yet to lay out.
    Fl_Group* display_group = viewer.display_group;
    if (!display_group || !viewer.region_chooser)
        return;
    viewer.region_chooser->clear();
    display_group->clear();
    // Has to follow clear(), which makes the group its own resizable. With none set, the regions
    // keep their size when the group is resized, unless one of them grows.
    display_group->resizable(nullptr);
    display_group->begin();
    const auto make_group = [display_group](const RegionBox& box) {
        return makeRegionGroup(display_group, box);
    };
    const LayoutOutcome outcome =
        apply_layout(path, layout, display_group->x(), display_group->y(), display_group->w(),
                     display_group->h(), viewer.regions, viewer.current_region, make_group, viewer_ask());
    display_group->end();
    display_group->redraw();
    for (int id : outcome.chooser_ids)
        viewer.region_chooser->add(std::to_string(id).c_str());
    if (outcome.whole_display) {
        // the URL input and the result output keep their texts
        viewer.region_chooser->value(0);
    } else if (outcome.default_region) {
        // The chooser and both texts are set before the call because take_region_choice first
        // saves them into the current region, here the same one it then shows. Left alone, the old
        // dialog path would be stored in the new region.
        viewer.region_chooser->value(viewer.current_region);
        viewer.dialog_path_input->value("");
        viewer.result_output->value("None");
        take_region_choice(viewer);
    }
    // a layout cut short by a bad line is not sent: the terminal keeps the one it has
    if (viewer.terminal_connected && !outcome.bad_line)
        send_layout_or_drop(viewer);
}

void use_configuration(Viewer& viewer, const std::string& path)
{
    viewer.config_path = path;
    viewer_settings().set("Config", "default_config", path);
    save_viewer_settings();
}

void load_configuration(Viewer& viewer, const std::string& path)
{
    read_config_file(viewer, path);
    use_configuration(viewer, path);
    // use_configuration has already saved by now, so the directory needs a save of its own.
    viewer_settings().set("Config", "default_dir", qorhtml::dirName(path));
    save_viewer_settings();
}

void install_default_region(Viewer& viewer)
{
    viewer.current_region = 0;
    Fl_Group* display_group = viewer.display_group;
    // The old entries go before clear() deletes the groups they point to.
    viewer.regions.assign(1, RegionView());
    display_group->clear();
    display_group->begin();
    RegionView& region = viewer.regions[0];
    region.id = 0;
    region.group =
        new Fl_Group(display_group->x(), display_group->y(), display_group->w(), display_group->h());
    region.group->end();
    // The only region takes up all the growth when the display group is resized.
    display_group->resizable(region.group);
    viewer.region_chooser->clear();
    viewer.region_chooser->add("0");
    display_group->end();
    viewer.region_chooser->value(viewer.current_region);
    viewer.dialog_path_input->value("");
    viewer.result_output->value("None");
    take_region_choice(viewer);
}

void take_region_choice(Viewer& viewer)
{
    std::vector<RegionView>& regions = viewer.regions;
    // The index may not fit the list after a new layout; then there is nothing to save and only
    // the chosen region is shown.
    if (viewer.current_region >= 0 && viewer.current_region < static_cast<int>(regions.size())) {
        RegionView& old = regions[viewer.current_region];
        old.url = viewer.dialog_path_input->value();
        old.stamp = dialog_mtime(old.url);
        old.result = viewer.result_output->value();
        take_editor_values(old.values);
    }
    // This is the position in the chooser, not the region's id: with entries 3 and 7, picking 7
    // gives 1 and so regions[1]. Entries must therefore stand in the order of the regions. With
    // nothing chosen it is -1, and the current region stays, its texts already saved.
    const int chosen = viewer.region_chooser->value();
    if (chosen < 0 || chosen >= static_cast<int>(regions.size()))
        return;
    viewer.current_region = chosen;
    viewer.dialog_path_input->value(regions[chosen].url.c_str());
    viewer.result_output->value(regions[chosen].result.c_str());
    show_editor_values(regions[chosen].values);
}

} // namespace panelscope
