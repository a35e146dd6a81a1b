/*
 * Rejects displays outside 0 to uiDisplayCount() - 1, then returns whatever uiInvoke gives for the
 * text.
 */
#include "gui/service/dialog_entry_points.h"

#include "gui/service/result_codes.h"
#include "gui/service/transport.h"
#include "gui/service/waits.h"

#include <map>

namespace qorgui {

int uiDisplay(int display, int region, const std::string& text)
{
    if (display < 0 || display >= uiDisplayCount())
        return kResultBadDisplay;
    // Local to this call, so anything put in it is dropped on return.
    std::map<std::string, std::string> values;
    return uiInvoke(display, region, values, text, nullptr, nullptr);
}

} // namespace qorgui
