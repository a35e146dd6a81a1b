#include "performance_report.h"

#include "common/base/format.h"
#include "common/base/saturate.h"

#include <cstdint>

namespace panelscope {

namespace {

bool started(const DialogStatistics& stats)
{
    return stats.start.sec != 0 || stats.start.nsec != 0;
}

int milliseconds(const qorhtml::TimeSpec& later, const qorhtml::TimeSpec& earlier)
{
    const qorhtml::TimeSpec d = later - earlier;
    // seconds far out of range only come from stamps that were never set: clamp, never overflow
    const int64_t seconds = d.sec > INT32_MAX ? INT32_MAX : d.sec < INT32_MIN ? INT32_MIN : d.sec;
    return qorhtml::saturate_int32(seconds * 1000 + d.nsec / 1000000);
}

// One record's lines under its heading ("PC", "\nTerminal").
void appendTimes(std::string& text, const char* heading, const DialogStatistics& stats)
{
    std::string part;
    qorhtml::format(part, "%s:\n   CSS\t%dms\n   HTML\t%dms\n   Draw\t%dms\n", heading,
                    milliseconds(stats.css, stats.start), milliseconds(stats.html, stats.css),
                    milliseconds(stats.draw, stats.html));
    text += part;
}

} // namespace

std::string performance_report(const DialogStatistics& pc, const DialogStatistics& terminal)
{
    std::string text = "**** Statistics ****\n";
    if (started(pc))
        appendTimes(text, "PC", pc);
    if (started(terminal))
        appendTimes(text, "\nTerminal", terminal);
    if (!started(pc) && !started(terminal))
        text += "No dialog";
    return text;
}

} // namespace panelscope
