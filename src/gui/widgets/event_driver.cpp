/*
 * Fills the toolkit's static event fields, then dispatches the event, so a handler reads the
 * injected values through the usual Fl::event calls. Button bits set by a press stay in
 * Fl::e_state through drags and key events until a release or move clears them, so a drag needs a
 * press before it.
 */
#include "gui/widgets/event_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <vector>

namespace qorgui {

namespace {

constexpr int kButtonBits = FL_BUTTON1 | FL_BUTTON2 | FL_BUTTON3;
constexpr int kModifierBits =
    FL_SHIFT | FL_CAPS_LOCK | FL_CTRL | FL_ALT | FL_NUM_LOCK | FL_META | FL_SCROLL_LOCK;

// The toolkit keeps a pointer to the event text until the next event: it lives here, for the
// whole process, so that the pointer never dangles.
std::vector<char>& text_buffer()
{
    static std::vector<char> buffer(1, '\0');
    return buffer;
}

} // namespace

void EventDriver::set_position(Fl_Window* window, int x, int y)
{
    Fl::e_x = x;
    Fl::e_y = y;
    // Without a window the origin counts as 0, so root and window coordinates are equal.
    Fl::e_x_root = (window ? window->x_root() : 0) + x;
    Fl::e_y_root = (window ? window->y_root() : 0) + y;
}

void EventDriver::set_key(int key, const std::string& text, int state)
{
    std::vector<char>& buffer = text_buffer();
    // Refilling can move the buffer, so Fl::e_text is set after it; Fl::e_length leaves out the
    // closing NUL.
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    Fl::e_keysym = key;
    Fl::e_original_keysym = key;
    Fl::e_text = buffer.data();
    Fl::e_length = static_cast<int>(text.size());
    // Replaces only the modifiers: a held button survives, and other bits in `state` are dropped.
    Fl::e_state = (Fl::e_state & ~kModifierBits) | (state & kModifierBits);
}

int EventDriver::pointer(int event, int x, int y)
{
    set_position(window_, x, y);
    return Fl::handle(event, window_);
}

int EventDriver::press(int x, int y, int button)
{
    if (button < 1 || button > 3)
        button = 1;
    button_ = button;
    Fl::e_keysym = FL_Button + button;
    Fl::e_state = (Fl::e_state & ~kButtonBits) | FL_BUTTON(button);
    // A click count of 0 is a single click, so repeated presses do not become a double click.
    Fl::e_is_click = 1;
    Fl::e_clicks = 0;
    return pointer(FL_PUSH, x, y);
}

int EventDriver::drag(int x, int y)
{
    Fl::e_is_click = 0;
    return pointer(FL_DRAG, x, y);
}

int EventDriver::release(int x, int y)
{
    // A release without a press counts as button 1.
    const int button = button_ ? button_ : 1;
    Fl::e_keysym = FL_Button + button;
    Fl::e_state &= ~kButtonBits;
    button_ = 0;
    return pointer(FL_RELEASE, x, y);
}

int EventDriver::move(int x, int y)
{
    Fl::e_state &= ~kButtonBits;
    return pointer(FL_MOVE, x, y);
}

int EventDriver::key(int event, int keysym, const std::string& text, int state)
{
    set_key(keysym, text, state);
    return Fl::handle(event, window_);
}

int EventDriver::key_down(int keysym, const std::string& text, int state)
{
    return key(FL_KEYDOWN, keysym, text, state);
}

int EventDriver::key_up(int keysym, const std::string& text, int state)
{
    return key(FL_KEYUP, keysym, text, state);
}

int EventDriver::shortcut(int keysym, const std::string& text, int state)
{
    return key(FL_SHORTCUT, keysym, text, state);
}

} // namespace qorgui
