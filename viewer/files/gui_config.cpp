/*
 * Copies the settings of a gui.ini into the viewer's configuration and hands the layout section
 * back as raw text. An unreadable file stops before anything is changed, while a syntax error is
 * reported and reading goes on.
 */
#include "gui_config.h"

#include "ask.h"
#include "common/base/ini_file.h"
#include "decimal_int.h"

namespace panelscope {

bool read_config_sections(const std::string& path, ViewerConfig& config, std::string& layout, Ask& ask)
{
    const IniFile ini(path);
    if (ini.errorLine == -1) {
        alert_format(ask, "Cannot read file %s", path.c_str());
        return false;
    }
    if (ini.errorLine > 0)
        alert_format(ask, "%s: Syntax error in line %d", path.c_str(), static_cast<int>(ini.errorLine));
    const std::string keymap = ini.section("keymap");
    if (!keymap.empty())
        config.keymap = keymap;
    const std::string name = ini.get("font", "name", "");
    if (!name.empty())
        config.dialog_font_name = name;
    const std::string size = ini.get("font", "size", "");
    if (!size.empty()) {
        // Text that yields no number becomes 0, so it takes the same alert as a size below 1 and
        // the old size stays.
        const int value = leading_int(size).value_or(0);
        if (value < 1) {
            alert_format(
                ask,
                "An error occurred while reading %s font size (%d)! The font size will not be changed, "
                "so it's still %d.",
                path.c_str(), value, config.dialog_font_size);
        } else {
            config.dialog_font_size = value;
        }
    }
    // Unlike the keymap and font, these three do not keep their earlier values when the key is
    // missing: they go back to the defaults given here.
    config.decimal_separator = ini.get("input", "decimal_separator", ",");
    config.thousands_separator = ini.get("input", "thousands_separator", ".");
    config.stylesheet = ini.get("stylesheet", "css", "");
    layout = ini.section("layout");
    return true;
}

} // namespace panelscope
