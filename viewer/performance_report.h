#pragma once

#include <string>

struct DialogStatistics;

// The text of Tools/Performance: "**** Statistics ****\n", then the local timings ("PC:") and
// the terminal's ("Terminal:") in milliseconds for each record whose start is set, or "No dialog".
std::string performance_report(const DialogStatistics& pc, const DialogStatistics& terminal);
