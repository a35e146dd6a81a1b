#pragma once

#include <string>

// The file name the screenshot chooser proposes for a dialog path: the part after the last '/' or
// '\', without its last '.' and what follows, with ".png" appended ("/dlg/menu.html" gives
// "menu.png"; an empty path gives ".png").
std::string proposed_screenshot_name(const std::string& dialog_path);
