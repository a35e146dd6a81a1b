#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Fl_Group;

namespace panelscope {

class Ask;
struct RegionView;

// The [layout] section of a gui.ini: one line "id=left top right bottom" per region.

// The five numbers of one layout line.
struct LayoutLine {
    int id = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// A layout body split into its records.
struct LayoutParse {
    size_t records = 0;            // lines that are neither blank nor comments ("#"): one region each
    std::vector<LayoutLine> lines; // the lines read before the first bad one
    bool bad = false;              // a line did not read as "%d=%d %d %d %d" with numbers in int
};

// Reads one trimmed line as "%d=%d %d %d %d" reads it: no blank before "=", blanks between the
// numbers, anything after the fifth ignored. A number outside int makes the line bad.
std::optional<LayoutLine> parse_layout_line(const std::string& line);

// Splits a body at line breaks, trims each line, drops blank lines and comments, and reads the
// lines up to the first bad one.
LayoutParse parse_layout(const std::string& body);

// Where a region's group goes in window coordinates.
struct RegionBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool grows = false; // the group is the display group's resizable child
};

// The box of a region over a display group at (display_x, display_y) of width W and height H:
// negative edges count from the right or bottom, right and bottom are inclusive; a region whose
// left and top are not negative and whose right and bottom are both negative grows with the
// display. An empty or reversed span gives size 0.
RegionBox region_box(const RegionView& region, int display_x, int display_y, int W, int H);

// Creates a region's group (and the flat box inside it) at the box, making it the display group's
// resizable child when the box grows; the toolkit side of apply_layout.
using RegionGroupMaker = std::function<Fl_Group*(const RegionBox& box)>;

// What apply_layout built.
struct LayoutOutcome {
    bool whole_display = false;   // no layout lines: one region 0 over the whole display
    bool bad_line = false;        // a bad line ended the layout; later records have no group
    bool default_region = false;  // a region with id 0 was chosen
    std::vector<int> chooser_ids; // the ids the region chooser lists, in table order
};

// Rebuilds the region table from a [layout] body (the caller has emptied and opened the display
// group). No records (an empty body, or only blank and comment lines) gives one region 0 over the
// whole display. Otherwise one record per line, a group for each line read;
// a bad line alerts "An error occurred while reading %s [layout] section!" and ends the layout;
// without a bad line the first region with id 0 becomes current, else "No default region defined in
// %s!" is alerted. `current` is then kept only while it indexes the table, else 0.
LayoutOutcome apply_layout(const std::string& path, const std::string& body, int display_x, int display_y,
                           int W, int H, std::vector<RegionView>& table, int& current,
                           const RegionGroupMaker& make_group, Ask& ask);

} // namespace panelscope
