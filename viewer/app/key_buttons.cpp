/*
 * Simulates the terminal's keys: a click on an invisible button is turned into FLTK's key event
 * globals and sent to the display group. F9 to F12 go first to the focused widget and its parents
 * when the focus is inside that group, and fall back to the shortcut if none takes them; other
 * keys go straight to the group as a shortcut. The event globals are swapped for the length of the
 * call and restored when it ends, whichever path it leaves by.
 */
#include "key_buttons.h"

#include "viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace panelscope {

namespace {

void createKeyButton(Fl_Button*& slot, KeyButtonRecord& record, Fl_Window* window, int code)
{
    Fl_Group::current(nullptr);
    slot = new Fl_Button(0, 0, 1, 1);
    // Keeps the button from taking the focus on a click, since key_button_cb() reads where the
    // focus is.
    slot->clear_visible_focus();
    slot->box(FL_NO_BOX);
    slot->down_box(FL_NO_BOX);
    record.window = window;
    record.code = code;
    slot->user_data(&record);
    slot->callback(key_button_cb);
    window->add(slot);
}

// What a key button's virtual-key code gives as key symbol and text.
struct KeyEvent {
    int keysym = 0;
    const char* text = "";
};

KeyEvent keyEventFor(int code)
{
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (code >= 48 && code <= 57)
        return {code, kDigits[code - 48]};
    // Code 112 gives FL_F + 1, which is F1, and 123 gives F12; these keys carry no text.
    if (code >= 112 && code <= 123)
        return {FL_F + (code - 111), ""};
    switch (code) {
    case 8:
        return {FL_BackSpace, ""};
    case 13:
        return {FL_Enter, ""};
    case 27:
        return {FL_Escape, ""};
    case 106:
        return {'*', "*"};
    case 191:
        return {'#', "#"};
    default:
        return {0, ""};
    }
}

// The toolkit's event globals, put back after a simulated key.
struct SavedEvent {
    // The initializers copy the globals when the object is made, so it has to exist before
    // key_button_cb() changes them.
    int keysym = Fl::e_keysym;
    char* text = Fl::e_text;
    int length = Fl::e_length;
    int state = Fl::e_state;
    int number = Fl::e_number;

    ~SavedEvent()
    {
        Fl::e_keysym = keysym;
        Fl::e_text = text;
        Fl::e_length = length;
        Fl::e_state = state;
        Fl::e_number = number;
    }
};

bool insideDisplayGroup(const Viewer& viewer, const Fl_Widget* widget)
{
    for (; widget; widget = widget->parent())
        if (widget == viewer.display_group)
            return true;
    return false;
}

// Offers `event` to each widget of the chain in turn until one takes it; false when none did.
// A widget deleted by its own handling ends the walk (its parents may be gone with it).
bool offerAlongChain(const std::vector<std::unique_ptr<Fl_Widget_Tracker>>& chain, int event, bool& deleted)
{
    for (const auto& tracker : chain) {
        if (tracker->deleted())
            continue;
        Fl_Widget* widget = tracker->widget();
        Fl::e_number = event;
        const int taken = widget->handle(event);
        if (tracker->deleted()) {
            deleted = true;
            return taken != 0;
        }
        if (taken)
            return true;
    }
    return false;
}

void sendShortcut(Viewer& viewer)
{
    Fl::e_number = FL_SHORTCUT;
    viewer.display_group->handle(FL_SHORTCUT);
}

} // namespace

void create_key_buttons(Viewer& viewer)
{
    // Existing buttons are kept, so repeated calls add only what is missing.
    for (size_t i = 0; i < kDeviceKeys.size(); ++i)
        if (!viewer.key_buttons[i])
            createKeyButton(viewer.key_buttons[i], viewer.key_records[i], viewer.main_window,
                            kDeviceKeys[i].code);
}

void key_button_cb(Fl_Widget* widget, void* data)
{
    if (!widget || !data)
        return;
    Viewer& viewer = viewer_of(widget);
    if (!viewer.display_group)
        return;
    const KeyEvent key = keyEventFor(static_cast<const KeyButtonRecord*>(data)->code);
    SavedEvent saved;
    // Room for one character and its terminator, the longest text keyEventFor() gives.
    static char text[2];
    std::snprintf(text, sizeof text, "%s", key.text);
    Fl::e_keysym = key.keysym;
    Fl::e_text = text;
    Fl::e_length = static_cast<int>(std::strlen(text));
    Fl::e_state = 0;

    Fl_Widget* focus = Fl::focus();
    const bool lateFunctionKey = key.keysym >= FL_F + 9 && key.keysym <= FL_F + 12;
    if (!lateFunctionKey || !insideDisplayGroup(viewer, focus)) {
        sendShortcut(viewer);
        return;
    }
    std::vector<std::unique_ptr<Fl_Widget_Tracker>> chain;
    // Trackers are set up for the whole chain before the first event, because a handler may delete
    // widgets.
    for (Fl_Widget* w = focus; w; w = w->parent())
        chain.push_back(std::make_unique<Fl_Widget_Tracker>(w));
    bool deleted = false;
    if (offerAlongChain(chain, FL_KEYBOARD, deleted)) {
        // The release follows only a press whose taker is still there.
        if (!deleted)
            offerAlongChain(chain, FL_KEYUP, deleted);
    } else if (!deleted && viewer.display_group) {
        // Nobody took the press, so it goes out as a shortcut; the group is checked again since a
        // handler may have cleared it.
        sendShortcut(viewer);
    }
}

} // namespace panelscope
