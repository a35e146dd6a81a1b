#pragma once

#include "gui/widgets/rounded_widget.h"

class Fl_Widget_Tracker;

namespace qorgui {

// A push button drawn as a rounded widget. It behaves like the toolkit's push button (press,
// drag out and back, release; the space bar and its access key show the pressed look for 0.15 s),
// and adds a callback on press (immediate), the hand-off of a drag to a scrolling parent, and the
// digit-run limit. A callback may delete the button (or its dialog): the handling then ends at
// once, touching nothing of it.
class RoundedButton : public RoundedWidget {
public:
    // How long a keyboard activation shows the pressed look.
    static constexpr double kKeyPressSeconds = 0.15;

    // The label's underlined character is the access key until `shortcut` is set.
    RoundedButton(int x, int y, int w, int h, const char* label = nullptr);

    int handle(int event) override;
    // The box in the current look and the label (in a contrasting colour while pressed); the
    // button's own draw is the base's box only, and adapters call this from their drawing.
    virtual void draw_face();

    // Shows the pressed look of a keyboard activation and arms its end; a pending one of any
    // button ends first.
    void show_key_press();
    // Ends the pressed look of the tracked button (if it still exists) and deletes the tracker.
    static void end_key_press(void* tracker);

    // Toolkit key code of the access key; 0: the label's underlined character.
    int shortcut = 0;
    // The pressed look (0 or 1) and the look before the current press.
    char value = 0;
    char old_value = 0;
    // Event position of the last press.
    int push_x = 0, push_y = 0;
    // now_ms of the last press and release with bit 0 set, so that 0 means none.
    int push_time_ms = 0, release_time_ms = 0;
    // The last release inside the button, relative to its top left corner; -1, -1 before one.
    int release_x = -1, release_y = -1;
    // The callback runs on press instead of on release.
    bool immediate = false;
    // True only while a drag is being handed to a parent: every event is taken and ignored.
    bool handing_off = false;

    // The button whose keyboard activation is being shown, for all buttons; null when none.
    static Fl_Widget_Tracker* release_tracker;

private:
    int handle_push();
    int handle_drag(bool real_drag);
    int handle_release();
    int handle_keyboard();
    int handle_shortcut();
    int keyboard_activation();
    // The look of the press is given up: back to the look before it.
    void restore_look();
    void take_focus_on_press();
};

} // namespace qorgui
