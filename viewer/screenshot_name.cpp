#include "screenshot_name.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"

std::string proposed_screenshot_name(const std::string& dialog_path)
{
    const size_t slash = dialog_path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? dialog_path : dialog_path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".png";
}

bool screenshot_name_allowed(const std::string& name)
{
    if (name.size() >= 4 && qorhtml::equalsNoCase(name.substr(name.size() - 4), ".png"))
        return true;
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError,
                    "screenshot %s refused: the name must end in .png\n", name.c_str());
    return false;
}
