#pragma once

#include <string>

namespace panelscope {

class Ask;

// What the viewer takes from a gui.ini besides its layout, with the values it starts with.
struct ViewerConfig {
    std::string keymap =
        "1=qz.1QZ\n2=abc2ABC\n3=def3DEF\n4=ghi4GHI\n5=jkl5JKL\n6=mno6MNO\n7=prs7PRS\n8=tuv8TUV\n"
        "9=wxz9WXZ\n0=-%200";
    std::string dialog_font_name = "dejavu sans";
    int dialog_font_size = 16;
    std::string decimal_separator = ",";
    std::string thousands_separator = ".";
    std::string stylesheet; // the dialogs' CSS file, relative to the gui.ini directory
};

// Reads a gui.ini into `config`: [keymap] (its whole body, when not empty), [font] name and size,
// [input] decimal_separator and thousands_separator (default "," and "."), [stylesheet] css
// (default empty); hands back the body of [layout]. An unreadable file alerts "Cannot read file %s"
// and gives false with nothing changed; a syntax error alerts and what was read is applied. A font
// size below 1 (or not a number in the int range) alerts and keeps the size.
bool read_config_sections(const std::string& path, ViewerConfig& config, std::string& layout, Ask& ask);

} // namespace panelscope
