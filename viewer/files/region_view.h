#pragma once

#include "common/base/dialog_properties.h"
#include "common/catalog.h"
#include "menu_entry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Fl_Group;

namespace panelscope {

// The viewer's record of one display region, in [layout] order.
struct RegionView {
    int id = 0;      // region id from the [layout] line, as the terminal and the command port use it
    int left = 0;    // edges in display pixels as written; negative ones count from the right or
    int top = 0;     // bottom edge, right and bottom inclusive
    int right = -1;  //
    int bottom = -1; //
    // The region's group inside the display group, owned by the display group; null for the
    // records after a bad [layout] line, which nothing may show a dialog in.
    Fl_Group* group = nullptr;
    std::string url;             // the region's dialog file
    int64_t stamp = 0;           // dialog_mtime when the region last took up its dialog path
    std::string basedir;         // directory of the dialog: base of its references and of the next dialog
    std::string result = "None"; // the "Result:" text while the region is chosen
    // the dialog widget's integer properties 0 to 4, unset as it reads them
    int password_char = qorgui::dialog_property::kPasswordChar.unset;
    bool pin_auto_enter = qorgui::dialog_property::kPinAutoEnter.unset != 0;
    bool pin_clear_all = qorgui::dialog_property::kPinClearAll.unset != 0;
    int pin_bypass_key = qorgui::dialog_property::kPinBypassKey.unset;
    int pin_algorithm = qorgui::dialog_property::kPinAlgorithm.unset;
    std::map<int, std::string> returns;        // next dialog per return code, from the test data
    std::map<std::string, std::string> values; // the region's template values
    std::string text;                          // text template from the test data
    std::vector<MenuEntry> menu;               // menu template from the test data
    int selected = -1000;                      // preselected menu entry (-1000: none)
    qorhtml::Catalog catalog;                  // the region's language texts
    std::string language;                      // two-letter language code
    std::string root; // directory of the dialog the user last opened here: a terminal loads only below it
    int txn = -1;     // transaction of the last dialog sent to the terminal (-1: none)
    // message id of that dialog's request, which the terminal's replies carry; none while nothing went
    // out or the dialog shown here waits to go out (no frame's id, not even -1, can match "none")
    std::optional<int> msg_id;
    bool no_inputs = true; // the local dialog has no input element
};

// The index of the first region with that id, -1 when none.
int find_region_index(const std::vector<RegionView>& table, int id);

// The indices of the regions with that id that can show a dialog, in table order: a record left
// without a group by a bad [layout] line is skipped.
std::vector<int> showable_regions(const std::vector<RegionView>& table, int id);

} // namespace panelscope
