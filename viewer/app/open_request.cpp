#include "open_request.h"

#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "config_file.h"
#include "gui/widgets/timer.h"
#include "main_window.h"
#include "show_region.h"
#include "viewer.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/port/command_port.h"

#include <optional>

namespace {

constexpr double kReloadSeconds = 5.0;

} // namespace

void use_configuration(const std::string& path)
{
    config_path = path;
    viewer_settings().set("Config", "default_config", path);
    save_viewer_settings();
}

void open_request(const std::string* device, const std::string* config, const std::string* region,
                  const std::string* url)
{
    const std::string dir = qorhtml::currentDir();
    if (device)
        select_device(qorhtml::joinPath(dir, *device));
    if (config) {
        const std::string path = qorhtml::joinPath(dir, *config);
        read_config_file(path);
        use_configuration(path);
    }
    if (!url || url->empty())
        return;
    const int id = request_region_id(region ? std::optional<std::string>(*region) : std::nullopt);
    const std::string path = qorhtml::joinPath(dir, *url);
    for (int i : showable_regions(regions, id)) {
        regions[i].url = path;
        regions[i].stamp = dialog_mtime(path);
        regions[i].basedir = qorhtml::dirName(path);
        regions[i].root = regions[i].basedir;
        show_region(i, kShowLocal | kShowTerminal);
    }
}

void reload_timer_cb(void* data)
{
    qorgui::repeat_timeout(kReloadSeconds, reload_timer_cb, data);
    for (size_t i = 0; i < regions.size(); ++i) {
        const int64_t stamp = dialog_mtime(regions[i].url);
        if (stamp == regions[i].stamp)
            continue;
        regions[i].stamp = stamp;
        if (!regions[i].url.empty())
            show_region(static_cast<int>(i), kShowLocal | kShowTerminal | kShowQuiet);
    }
}
