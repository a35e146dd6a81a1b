#pragma once

#include "common/base/timespec.h"

#include <string>

namespace panelscope {

// Four time stamps of one dialog: started, style sheet loaded, document built, first drawn.
struct DialogStatistics {
    qorhtml::TimeSpec start;
    qorhtml::TimeSpec css;
    qorhtml::TimeSpec html;
    qorhtml::TimeSpec draw;
};

// The text of Tools/Performance: "**** Statistics ****\n", then the local timings ("PC:") and
// the terminal's ("Terminal:") in milliseconds for each record whose start is set, or "No dialog".
std::string performance_report(const DialogStatistics& pc, const DialogStatistics& terminal);

} // namespace panelscope
