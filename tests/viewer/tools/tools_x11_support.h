#pragma once

#include <FL/Fl_Table.H>

#include <initializer_list>
#include <string>
#include <utility>

class Fl_Window;

// Real keys and pointer events from xdotool for the viewer's tool windows, each waited for until
// the toolkit has handled it (counted through the event dispatch), so that no test sleeps.
namespace toolstest {

// Counts the key presses (modifiers left out) and button releases the toolkit dispatches while it
// lives.
class EventCounter {
public:
    EventCounter();
    ~EventCounter();
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    static int key_presses;
    static int button_presses;
    static int button_releases;
    static int motions;
};

// The window's X id as xdotool takes it.
std::string window_id(Fl_Window& window);
// Runs xdotool with `args` after focusing the window; true when it succeeded.
bool xdotool(Fl_Window& window, const std::string& args);
// Presses and releases the keys (xdotool key names, "shift+Tab" for a combination) one after
// another and waits until the toolkit has handled them all.
bool keys(Fl_Window& window, const std::string& names);
// Types the text (one key per character) and waits until the toolkit has handled it.
bool type(Fl_Window& window, const std::string& text);
// Clicks button 1 at window coordinates and waits for the release.
bool click(Fl_Window& window, int x, int y);
// Moves the pointer to window coordinates (it must move) and waits until the toolkit has seen it:
// the toolkit folds the motions it finds queued into one, sent after the other queued events, so a
// drag is a press, a move and a release with the toolkit's turn between them.
bool move_to(Fl_Window& window, int x, int y);
// Presses or releases button 1 where the pointer is and waits for the toolkit.
bool press(Fl_Window& window);
bool release(Fl_Window& window);
// Presses button 1 at (x1, y1), moves through the points after it and releases at the last.
bool drag(Fl_Window& window, std::initializer_list<std::pair<int, int>> points);

// The centre of a cell's column and row in window coordinates, for a table not scrolled.
int cell_x(Fl_Table& table, int col);
int cell_y(Fl_Table& table, int row);

// A table with its cell geometry open to the test.
template <class Table> class Probe : public Table {
public:
    using Table::find_cell;
    using Table::Table;
    // The centre of a cell in window coordinates.
    int cx(int row, int col) { return box(row, col, 0) + box(row, col, 2) / 2; }
    int cy(int row, int col) { return box(row, col, 1) + box(row, col, 3) / 2; }
    // x, y, w or h (part 0 to 3) of a cell.
    int box(int row, int col, int part)
    {
        int v[4] = {0, 0, 0, 0};
        find_cell(Fl_Table::CONTEXT_CELL, row, col, v[0], v[1], v[2], v[3]);
        return v[part];
    }
};

} // namespace toolstest
