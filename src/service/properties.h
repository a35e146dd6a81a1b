#pragma once

#include "common/catalog.h"
#include "service/computed_once.h"

#include <memory>
#include <string>

namespace qorgui {

class Request;
struct PropertyMembers;

// The settings with which the service drives one display. Once published for a display an object is
// not changed again: a change is made on a copy that replaces it (display_properties.h). Copies share
// the loaded catalog.
class UIProperties {
public:
    // A display's properties: defaults, the resource directories (asking the display's terminal),
    // gui.ini and the display's region path.
    explicit UIProperties(int display);

    // Reads gui.ini from the resource, else the default directory over this object: what the file
    // sets replaces the field, what it leaves out, leaves empty or sets to a separator's default keeps it.
    void readIni();
    // Puts the members every "form" and "html2png" request carries into the request: "basedir", and
    // the properties' own members as requestMembers keeps them.
    void addToRequest(Request& request, const std::string& basedir) const;
    // Those members written as a request's text has them: made on first use, kept with the object
    // (its copies start without them) and dropped by every setter.
    std::shared_ptr<const PropertyMembers> requestMembers() const;

    // Sets an integer property (ids 0-19): 0, -4 unknown id, -6 refused value; a failure changes nothing.
    int setInt(int id, int value);
    // Sets a string property (ids 2000-2014): 0, -4 unknown id, -6 style sheet not found, -17 no
    // catalog for the language; a failure changes nothing (but see setLanguage).
    int setString(int id, const std::string& value);
    // An integer property (bools as 0 or 1) or, asking the display's terminal on every call, a
    // terminal information id; 0, or -4 with value untouched.
    int getInt(int display, int id, int& value) const;

    // The language rule: a code that is not two letters a-z becomes "" and drops the catalog;
    // otherwise "<code>.ctlg" is loaded from the resource, then the default directory. -17 when
    // neither loads: language keeps the new code and the catalog stays as it was.
    int setLanguage(const std::string& code);
    // The path of a file by that name in the resource directory, else in the default directory;
    // "" when it exists in neither.
    std::string findFile(const std::string& name) const;

    int timeout = -1;
    std::string decimal_separator = ",";
    std::string thousands_separator = ".";
    std::string keymap;
    int password_char = 42;
    int pwd_show_char = 0;
    std::string default_font = "times";
    int default_font_size = 12;
    bool pin_auto_enter = false;
    bool pin_clear_all = false;
    int pin_bypass_key = 0;
    int pin_algorithm = 10;
    int pin_interchar_timeout = 0;
    std::string resource_path;
    std::string file_prefix;
    std::string default_path;
    std::string css;
    bool keep_display = false;
    bool update_events = false;
    bool statistics = false;
    bool restricted = false;
    bool app_mode = false;
    bool circular_menu = false;
    bool touch_action_beep = false;
    bool input_error_beep = false;
    int scroll_color = 0x60;
    int scroll_display = 1000;
    int zoom_max = 400;
    qorhtml::Catalog catalog;
    std::string language;
    std::string region_path;
    std::string gui_extensions = "zangui.js";
    std::string header_fields;
    std::string restrict2dir;
    std::string appdir;
    std::string print_dir;
    std::string print_css;

private:
    ComputedOnce<PropertyMembers> requestMembers_;
};

} // namespace qorgui
