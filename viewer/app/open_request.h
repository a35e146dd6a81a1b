#pragma once

#include <string>

namespace panelscope {

struct Viewer;

// Applies a device, a configuration, a region and a dialog to the running viewer, as the command
// line and the command port ask; null where nothing was given. Relative paths count from the
// working directory of this process. The dialog is shown in every region with that id (decimal,
// 0 when no region is given).
void open_request(Viewer& viewer, const std::string* device, const std::string* config,
                  const std::string* region, const std::string* url);

// Every 5 seconds: a region whose dialog file or test-data file changed shows its dialog again,
// quietly. A toolkit timeout callback (data: the Viewer; re-arms itself).
void reload_timer_cb(void* data);

} // namespace panelscope
