#pragma once

#include <string>

class Fl_Window;

namespace qorgui {

// Injects pointer and key events into a window as the toolkit would deliver them: it sets the
// toolkit's public event fields (position, button and key state, text) and dispatches with
// Fl::handle(event, window), so that the toolkit's own pushed, below-mouse and focus routing runs.
// Tests and tools use it alike. Positions are window coordinates. Toolkit thread only.
class EventDriver {
public:
    explicit EventDriver(Fl_Window* window) : window_(window) {}

    // Each returns what Fl::handle returned (non-zero when a widget took the event).
    int press(int x, int y, int button = 1);
    int drag(int x, int y);
    int release(int x, int y);
    int move(int x, int y);
    // A key with the text it types (empty for keys that type nothing); `state` adds modifier bits
    // (FL_SHIFT, FL_CTRL, ...).
    int key_down(int key, const std::string& text = std::string(), int state = 0);
    int key_up(int key, const std::string& text = std::string(), int state = 0);
    int shortcut(int key, const std::string& text = std::string(), int state = 0);

    // The event fields alone, without dispatching (for handle() called directly).
    static void set_position(Fl_Window* window, int x, int y);
    static void set_key(int key, const std::string& text, int state);

private:
    int pointer(int event, int x, int y);
    int key(int event, int key, const std::string& text, int state);

    Fl_Window* window_;
    int button_ = 0; // the button held since press, 0 when none
};

} // namespace qorgui
