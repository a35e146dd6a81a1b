/*
 * Builds a picture's file name from a dialog path. Directories go first, so "a.b/menu" gives
 * "menu.png".
 */
#include "screenshot_name.h"

std::string proposed_screenshot_name(const std::string& dialog_path)
{
    const size_t slash = dialog_path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? dialog_path : dialog_path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".png";
}
