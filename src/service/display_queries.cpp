/*
 * Sends region layouts to a display, given either as an array or as lines in a section of gui.ini.
 * The ini variant parses its lines into regions and then goes through the array variant, which
 * builds the request and waits for the reply. Lines that do not parse are skipped, and the layout
 * is requested as long as one usable line remains.
 */
#include "service/display_queries.h"

#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/resource_dirs.h"
#include "service/result_codes.h"
#include "service/transport.h"
#include "service/ui_region.h"

#include <climits>
#include <optional>
#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/display_queries";

// Rejects a number out of range, where getProperties would fall back to display 0; the public
// calls therefore check before they fetch properties.
bool validDisplay(int display)
{
    return display >= 0 && display < uiDisplayCount();
}

// One "%d" of a layout line: white space, a sign and digits (saturating at the int range).
std::optional<int> readNumber(const std::string& line, size_t& at)
{
    while (at < line.size() && qorhtml::isCSpace(line[at]))
        ++at;
    const size_t start = at;
    if (at < line.size() && (line[at] == '-' || line[at] == '+'))
        ++at;
    const size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    // No digit was found, as in "abc" or a lone "-". The position may already have moved past
    // spaces and a sign, which does no harm because the caller stops reading here.
    if (at == digits)
        return std::nullopt;
    return qorhtml::atoiSaturated(line.substr(start, at - start).c_str());
}

// A line read as "%d=%d %d %d %d %d": the region of five or six numbers, else nothing.
std::optional<UIRegion> readRegionLine(const std::string& line)
{
    size_t at = 0;
    int numbers[6];
    int count = 0;
    for (; count < 6; ++count) {
        // The id is followed by "=" without a space before it; spaces after it are skipped by
        // readNumber. "2 =0 0 10 10" therefore yields only one number.
        if (count == 1) {
            if (at >= line.size() || line[at] != '=') // "=" right after the id
                break;
            ++at;
        }
        const std::optional<int> n = readNumber(line, at);
        if (!n)
            break;
        numbers[count] = *n;
    }
    // "1=0 0 100 50" gives five numbers and is taken with flags 0; "1=0 0 100" gives four and is
    // dropped. Text after the sixth number is ignored.
    if (count < 5)
        return std::nullopt;
    return UIRegion{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], count == 6 ? numbers[5] : 0};
}

} // namespace

int uiLayout(int display, const UIRegion* regions, int count, const UIRegion* oldRegions, int oldCount)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    if (!validDisplay(display))
        return kResultBadDisplay;
    const std::shared_ptr<UIProperties> properties = getProperties(display);
    // Only negative counts are refused; a count of 0 is still sent as a layout without regions.
    if (count < 0)
        return kResultBadValue;
    const qoripc::JSObject request = layoutRequest(regions, count, oldRegions, oldCount, *properties);
    return requestWait(display, request, nullptr);
}

int uiLayout(const UIRegion* regions, int count)
{
    return uiLayout(0, regions, count, nullptr, 0);
}

int uiLayoutFromIni(int display, const char* section)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    if (!validDisplay(display))
        return kResultBadDisplay;
    const std::shared_ptr<UIProperties> properties = getProperties(display);
    const std::string first = qorhtml::joinPath(properties->resource_path, "gui.ini");
    const std::string second = qorhtml::joinPath(properties->default_path, "gui.ini");
    // The default directory counts only when the resource directory has no gui.ini. The two files
    // are not merged, so a section missing from the first is not looked up in the second.
    const std::string* path = pathExists(first) ? &first : pathExists(second) ? &second : nullptr;
    if (!path) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "%s not found: %s;%s\n", "gui.ini",
                        first.c_str(), second.c_str());
        return kResultNoIni;
    }
    const IniFile ini(*path);
    const std::string text = ini.section(section ? section : "");
    std::vector<std::string> lines;
    qorhtml::split(lines, text, '\n', false);
    std::vector<UIRegion> regions;
    for (const std::string& line : lines)
        if (const std::optional<UIRegion> region = readRegionLine(line))
            regions.push_back(*region);
    // Also covers a missing or empty section, since no line of it gives a region.
    if (regions.empty())
        return kResultNoIni;
    // Blocks until the reply has come or the request has failed; the result is dropped on purpose.
    uiLayout(display, regions.data(), int(regions.size()), nullptr, 0);
    return 0;
}

} // namespace qorgui
