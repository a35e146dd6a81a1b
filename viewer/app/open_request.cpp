/*
 * Fills in region records and leaves the drawing, and the mirroring to the terminal, to
 * show_region. A request's regions are looked up only after its configuration has been read. The
 * stamp stored on opening is the one the timer compares, so an unchanged dialog is not shown
 * twice.
 */
#include "open_request.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "config_file.h"
#include "device_window.h"
#include "gui/widgets/timer.h"
#include "region_dialog.h"
#include "viewer.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/region_view.h"
#include "viewer/port/command_port.h"

#include <optional>

namespace panelscope {

namespace {

constexpr double kReloadSeconds = 5.0;

} // namespace

void open_request(Viewer& viewer, const std::string* device, const std::string* config,
                  const std::string* region, const std::string* url)
{
    const std::string dir = qorhtml::currentDir();
    if (device)
        select_device(viewer, qorhtml::joinPath(dir, *device));
    if (config) {
        const std::string path = qorhtml::joinPath(dir, *config);
        read_config_file(viewer, path);
        use_configuration(viewer, path);
    }
    // Without a dialog the region id has no effect.
    if (!url || url->empty())
        return;
    const int id = request_region_id(region ? std::optional<std::string>(*region) : std::nullopt);
    const std::string path = qorhtml::joinPath(dir, *url);
    for (int i : showable_regions(viewer.regions, id)) {
        RegionView& shown = viewer.regions[i];
        shown.url = path;
        shown.stamp = dialog_mtime(path);
        shown.basedir = qorhtml::dirName(path);
        // handle_result moves basedir along with each following dialog but leaves root, which
        // bounds what a terminal may load outside application mode.
        shown.root = shown.basedir;
        show_region(viewer, i, kShowLocal | kShowTerminal);
    }
}

void reload_timer_cb(void* data)
{
    qorgui::repeat_timeout(kReloadSeconds, reload_timer_cb, data);
    Viewer& viewer = *static_cast<Viewer*>(data);
    for (size_t i = 0; i < viewer.regions.size(); ++i) {
        RegionView& region = viewer.regions[i];
        const int64_t stamp = dialog_mtime(region.url);
        if (stamp == region.stamp)
            continue;
        // Stored before showing: a script exit inside show_region may move the region to another
        // dialog with its own stamp, which a later write would overwrite.
        region.stamp = stamp;
        if (!region.url.empty())
            show_region(viewer, static_cast<int>(i), kShowLocal | kShowTerminal | kShowQuiet);
    }
}

} // namespace panelscope
