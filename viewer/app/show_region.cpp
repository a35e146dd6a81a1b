#include "show_region.h"

#include "common/base/log.h"
#include "main_window.h"
#include "viewer/ask.h"
#include "viewer/dialog_files.h"
#include "viewer/region_view.h"
#include "viewer/viewer_state.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

namespace {

// A whole HTML document only for the extension exactly "html"; every other dialog is a fragment.
bool isWholeDocument(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "html") == 0;
}

} // namespace

void show_region(int index, int mode)
{
    if (index < 0 || index >= static_cast<int>(regions.size()))
        return;
    RegionView& region = regions[index];
    // a record left without a group by a bad layout line can show nothing
    if (!region.group)
        return;
    const std::string path = region.url;
    if (index == current_region && dialog_path_input)
        dialog_path_input->value(path.c_str());
    std::string text;
    read_html_file(path, (mode & kShowQuiet) != 0, text, viewer_ask());

    if (!(mode & kShowLocal))
        return;
    pc_statistics = DialogStatistics();
    bool no_inputs = true;
    Fl_Group* dialog =
        create_dialog_widget(text, region.basedir, index, !isWholeDocument(path), region.values, &no_inputs);
    region.no_inputs = no_inputs;
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "refresh dialog: {\"basedir\":\"%s\", \"text\":\"%s\"}\n", region.basedir.c_str(),
                    text.c_str());
    Fl_Group* group = region.group;
    group->clear();
    dialog->resize(group->x(), group->y(), group->w(), group->h());
    group->add(dialog);
    group->redraw();
    focus_dialog(dialog);
}
