/*
 * Turns the text of a [layout] section into a region table. parse_layout cuts the body into lines
 * and passes each to parse_layout_line, which draws its numbers through readInt. apply_layout then
 * sizes the table by the record count, fills records from the lines read and has make_group build
 * the box that region_box works out. A bad line ends the reading but not the counting, so the
 * table can hold more records than groups.
 */
#include "region_layout.h"

#include "ask.h"
#include "common/base/saturate.h"
#include "common/base/string_helpers.h"
#include "region_view.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace panelscope {

namespace {

// One "%d": white space, an optional sign, at least one digit.
bool readInt(const std::string& text, size_t& at, int& value)
{
    // On failure `at` stays where the scan stopped and `value` is untouched; parse_layout_line
    // then gives up the whole line.
    while (at < text.size() && qorhtml::isCSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const size_t first = at;
    int64_t number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
        // Testing after each digit keeps the sum far from overflowing int64_t, however long the
        // digits run. The bound is one above INT_MAX because 2147483648 is still valid if a minus
        // sign came before it.
        if (number > int64_t(INT_MAX) + 1)
            return false;
    }
    if (at == first)
        return false;
    if (negative)
        number = -number;
    if (number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

std::optional<LayoutLine> parse_layout_line(const std::string& line)
{
    LayoutLine out;
    size_t at = 0;
    if (!readInt(line, at, out.id) || at >= line.size() || line[at] != '=')
        return std::nullopt;
    ++at;
    // Numbers need no blank between them when a sign parts them: "1=0 0-1-1" gives 0, 0, -1 and
    // -1.
    if (!readInt(line, at, out.left) || !readInt(line, at, out.top) || !readInt(line, at, out.right) ||
        !readInt(line, at, out.bottom))
        return std::nullopt;
    return out;
}

LayoutParse parse_layout(const std::string& body)
{
    LayoutParse parse;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string line = qorhtml::trim(body.substr(start, end - start));
        // For a last line without a line break this goes one past the size, which ends the loop.
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // Counted before reading, and for lines after the bad one too, because apply_layout sizes
        // the table by it. Three lines with a bad second one give records 3 and one entry in
        // lines.
        ++parse.records;
        if (parse.bad)
            continue;
        if (const std::optional<LayoutLine> read = parse_layout_line(line))
            parse.lines.push_back(*read);
        else
            parse.bad = true;
    }
    return parse;
}

RegionBox region_box(const RegionView& region, int display_x, int display_y, int W, int H)
{
    // Widened to int64_t so that edges near the int limits cannot overflow in the sums below. With
    // size 480, edge -1 becomes 479, the last pixel.
    const auto absolute = [](int edge, int size) { return edge < 0 ? int64_t(edge) + size : int64_t(edge); };
    const int64_t left = absolute(region.left, W);
    const int64_t top = absolute(region.top, H);
    const int64_t right = absolute(region.right, W);
    const int64_t bottom = absolute(region.bottom, H);
    RegionBox box;
    box.x = qorhtml::saturate_int32(display_x + left);
    box.y = qorhtml::saturate_int32(display_y + top);
    // The 1 is added because both edges belong to the region: left 0 and right -1 at W 480 give
    // 479 - 0 + 1 = 480.
    box.w = qorhtml::saturate_int32(std::max<int64_t>(0, right - left + 1));
    box.h = qorhtml::saturate_int32(std::max<int64_t>(0, bottom - top + 1));
    box.grows = region.left >= 0 && region.top >= 0 && region.right < 0 && region.bottom < 0;
    return box;
}

LayoutOutcome apply_layout(const std::string& path, const std::string& body, int display_x, int display_y,
                           int W, int H, std::vector<RegionView>& table, int& current,
                           const RegionGroupMaker& make_group, Ask& ask)
{
    LayoutOutcome outcome;
    const LayoutParse parse = parse_layout(body);
    table.clear();
    if (parse.records == 0) {
        // no region written: the whole display is region 0, as without a [layout]
        table.emplace_back();
        // A fresh record already has id 0 and the edges 0, 0, -1, -1 of the whole display, so only
        // its group is missing.
        table[0].group = make_group({display_x, display_y, W, H, true});
        current = 0;
        outcome.whole_display = true;
        outcome.default_region = true;
        outcome.chooser_ids.push_back(0);
        return outcome;
    }
    // There are never more lines than records, so table[i] below stays in range. Records past the
    // lines read keep a null group and the default id 0.
    table.resize(parse.records);
    for (size_t i = 0; i < parse.lines.size(); ++i) {
        const LayoutLine& line = parse.lines[i];
        RegionView& region = table[i];
        region.id = line.id;
        region.left = line.left;
        region.top = line.top;
        region.right = line.right;
        region.bottom = line.bottom;
        // Has to follow the assignments above, since region_box takes the edges from the record.
        region.group = make_group(region_box(region, display_x, display_y, W, H));
        outcome.chooser_ids.push_back(line.id);
    }
    if (parse.bad) {
        alert_format(ask, "An error occurred while reading %s [layout] section!", path.c_str());
        outcome.bad_line = true;
    } else {
        // Searched only without a bad line: each record was then filled from its line, so an id 0
        // found here was written in the file and is no leftover default.
        const int chosen = find_region_index(table, 0);
        if (chosen >= 0) {
            current = chosen;
            outcome.default_region = true;
        } else {
            alert_format(ask, "No default region defined in %s!", path.c_str());
        }
    }
    // `current` may still be an index into the previous table, such as 4 when there are now 3
    // records. The table has at least one record here, so 0 is valid.
    if (current < 0 || static_cast<size_t>(current) >= table.size())
        current = 0;
    return outcome;
}

} // namespace panelscope
