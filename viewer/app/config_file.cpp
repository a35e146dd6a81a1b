#include "config_file.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "main_window.h"
#include "open_request.h"
#include "terminal_connect.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/region_layout.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <mutex>

namespace {

// A region's group with the flat box that fills it; the display group is open for children.
Fl_Group* makeRegionGroup(const RegionBox& box)
{
    auto* group = new Fl_Group(box.x, box.y, box.w, box.h);
    new Fl_Box(FL_FLAT_BOX, box.x, box.y, box.w, box.h, nullptr);
    group->end();
    // a later growing region replaces an earlier one as the resizable child
    if (box.grows)
        display_group->resizable(group);
    return group;
}

} // namespace

void read_config_file(const std::string& path)
{
    std::string layout;
    if (!read_config_sections(path, viewer_config, layout, viewer_ask()))
        return;
    if (!display_group || !region_chooser)
        return;
    LayoutOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(region_mutex);
        region_chooser->clear();
        display_group->clear();
        display_group->resizable(nullptr);
        display_group->begin();
        outcome = apply_layout(path, layout, display_group->x(), display_group->y(), display_group->w(),
                               display_group->h(), regions, current_region, makeRegionGroup, viewer_ask());
        display_group->end();
        display_group->redraw();
        for (int id : outcome.chooser_ids)
            region_chooser->add(std::to_string(id).c_str());
    }
    if (outcome.whole_display) {
        // the URL input and the result output keep their texts
        region_chooser->value(0);
    } else if (outcome.default_region) {
        region_chooser->value(current_region);
        dialog_path_input->value("");
        result_output->value("None");
        region_choice_cb(region_chooser, nullptr);
    }
    // a layout cut short by a bad line is not sent: the terminal keeps the one it has
    if (terminal_connected && !outcome.bad_line)
        send_layout_or_drop();
}

void load_configuration(const std::string& path)
{
    read_config_file(path);
    use_configuration(path);
    viewer_settings().set("Config", "default_dir", qorhtml::dirName(path));
    save_viewer_settings();
}
