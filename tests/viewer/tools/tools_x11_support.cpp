/*
 * Input for a shown window comes from a separate xdotool process, and the helpers block until the
 * toolkit has dispatched the resulting events. A hook on the event dispatch raises static
 * counters. Each input helper reads its counter before starting xdotool, adds the events it
 * expects and waits for that sum. An EventCounter must therefore be alive during those calls, or
 * the counters stand still and the wait cannot succeed.
 */
#include "tools_x11_support.h"

#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <sstream>

namespace toolstest {

int EventCounter::key_presses = 0;
int EventCounter::button_presses = 0;
int EventCounter::button_releases = 0;
int EventCounter::motions = 0;

namespace {

// Replaces the toolkit's own dispatch, so it has to pass each event on to Fl::handle_, or the
// windows would get none.
int counting_dispatch(int event, Fl_Window* window)
{
    const int key = Fl::event_key();
    // key presses: the toolkit drops a release that a press of the same key follows at once (its
    // auto-repeat rule), so releases of typed doubles would not all arrive
    if (event == FL_KEYDOWN && !(key >= FL_Shift_L && key <= FL_Alt_R))
        ++EventCounter::key_presses;
    if (event == FL_PUSH)
        ++EventCounter::button_presses;
    if (event == FL_RELEASE)
        ++EventCounter::button_releases;
    // The toolkit sends FL_DRAG instead of FL_MOVE while a button is held, and move_to has to see
    // both.
    if (event == FL_MOVE || event == FL_DRAG)
        ++EventCounter::motions;
    return Fl::handle_(event, window);
}

bool wait_for(int& counter, int target)
{
    // At least the target, not exactly: one pointer movement may arrive as several motions.
    return qortest::wait_until([&] { return counter >= target; });
}

} // namespace

std::string window_id(Fl_Window& window)
{
    return std::to_string(fl_xid(&window));
}

EventCounter::EventCounter()
{
    Fl::event_dispatch(counting_dispatch);
}

EventCounter::~EventCounter()
{
    // Null brings back the default dispatch for the whole process, so counting ends here even if
    // another EventCounter still lives.
    Fl::event_dispatch(nullptr);
}

bool xdotool(Fl_Window& window, const std::string& args)
{
    // args joins the command line as it stands, so free text must be quoted by the caller, as
    // type() does.
    return qortest::runCommand("xdotool windowfocus --sync " + window_id(window) + " " + args).status == 0;
}

bool keys(Fl_Window& window, const std::string& names)
{
    std::istringstream words(names);
    int count = 0;
    for (std::string word; words >> word;)
        ++count;
    // "ctrl+a BackSpace Tab" is three words and adds 3, since the hook skips the ctrl press.
    const int target = EventCounter::key_presses + count;
    return xdotool(window, "key --delay 1 " + names) && wait_for(EventCounter::key_presses, target);
}

bool type(Fl_Window& window, const std::string& text)
{
    // size() counts bytes, so this fits text with one byte per character.
    const int target = EventCounter::key_presses + static_cast<int>(text.size());
    return xdotool(window, "type --delay 1 -- " + qortest::shellQuote(text)) &&
           wait_for(EventCounter::key_presses, target);
}

bool click(Fl_Window& window, int x, int y)
{
    const int target = EventCounter::button_releases + 1;
    return xdotool(window, "mousemove --window " + window_id(window) + " " + std::to_string(x) + " " +
                               std::to_string(y) + " click 1") &&
           wait_for(EventCounter::button_releases, target);
}

int cell_x(Fl_Table& table, int col)
{
    // Starts inside the frame and adds no row header width. With columns of 100 and 50, column 1
    // is centred 125 from there.
    int x = table.x() + Fl::box_dx(table.box());
    for (int c = 0; c < col; ++c)
        x += table.col_width(c);
    return x + table.col_width(col) / 2;
}

int cell_y(Fl_Table& table, int row)
{
    int y = table.y() + Fl::box_dy(table.box()) + table.col_header_height();
    for (int r = 0; r < row; ++r)
        y += table.row_height(r);
    return y + table.row_height(row) / 2;
}

bool move_to(Fl_Window& window, int x, int y)
{
    const int target = EventCounter::motions + 1;
    return xdotool(window, "mousemove --window " + window_id(window) + " " + std::to_string(x) + " " +
                               std::to_string(y)) &&
           wait_for(EventCounter::motions, target);
}

bool press(Fl_Window& window)
{
    const int target = EventCounter::button_presses + 1;
    return xdotool(window, "mousedown 1") && wait_for(EventCounter::button_presses, target);
}

bool release(Fl_Window& window)
{
    const int target = EventCounter::button_releases + 1;
    return xdotool(window, "mouseup 1") && wait_for(EventCounter::button_releases, target);
}

bool drag(Fl_Window& window, std::initializer_list<std::pair<int, int>> points)
{
    bool first = true;
    for (const auto& [x, y] : points) {
        if (!move_to(window, x, y))
            return false;
        // Only the first point is followed by a press, so later moves arrive as drags.
        if (first && !press(window))
            return false;
        first = false;
    }
    return release(window);
}

} // namespace toolstest
