#pragma once

#include <string>
#include <vector>

namespace panelscope {

// The console blocks of the script host's application log and notification calls.

// One application log record: at level 3 ("APP_ERROR") the error code, error name and message
// lines from the first three texts, at the other levels 0 to 7 the message and details lines from
// the first two; then a blank line. "" for no texts or a level outside 0 to 7 (the line feed
// alone, as the console gets it, for the latter).
std::string app_log_text(int level, const std::vector<std::string>& texts);

// A notification the viewer only shows: name, destination, data and flags.
std::string notification_text(const char* to, const char* notification, const char* data, unsigned flags);

} // namespace panelscope
