#pragma once

#include "gui/textinput/text_input_state.h"
#include "gui/widgets/rounded_widget.h"

#include <cstdint>
#include <string>

namespace qorgui {

// The dialogs' single-line text field: a rounded widget over the editing state of TextInputState
// (text, password and number modes, masks, allowed characters, prefix and postfix, key map and
// multi-tap, held keys, the password reveal). The widget feeds it the toolkit's events, keyboard
// state and clocks, runs its reveal timer, places the caret under the pointer and draws the line
// the state describes: fitted or fixed font, scrolled to keep the caret in view, inside the
// rounded box's paint mask. An Enter whose callback deletes the field (an action that replaces
// the dialog) ends the event at once. Toolkit thread only.
class RoundedInput : public RoundedWidget, public TextInputState {
public:
    // Font sizes the toolkit is asked for stay within 1 .. kMaxFontSize pixels.
    static constexpr int kMaxFontSize = 1024;

    // The text's alignment (0 left, 1 centre, 2 right, 3 start); the label's is Fl_Widget::align().
    using TextInputState::align;

    RoundedInput(int x, int y, int w, int h, const char* label = nullptr);
    // Removes the reveal timer and gives up the focus.
    ~RoundedInput() override;

    void draw() override;
    int handle(int event) override;
    // Called after the field gained or lost the focus; empty here.
    virtual void focus_in() {}
    virtual void focus_out() {}

    // The editing operations of the state, each followed by a refresh.
    bool set_value(const std::string& utf8);
    bool clear_value() { return set_value(std::string()); }
    void set_mask(const std::string& utf8_mask, int max);
    void move_cursor(int index);

    // One FL_KEYBOARD event: the digit-run limit, then the state's key rules with the toolkit's
    // event, and what they ask for (reveal timer, callback, redraw, error tone).
    int handle_key();
    // FL_PUSH (focus and caret under the pointer), FL_RELEASE and FL_DRAG (hand-off of the drag
    // to a scrolling parent); each ends the password reveal. Result 1.
    int handle_mouse(int event);
    // The reveal timer: the password character shown last is hidden again. The datum is the field.
    static void end_reveal(void* field);
    // Whether Enter has a callback to run: one set by the owner, not the toolkit's default.
    bool has_callback();

    // What an adapter inside a dialog asks of the field, measured in `font` at |font_size|:
    // size x the truncated width of "m" + 3, the line height, and the line height less the descent.
    int measure_preferred_width(int size) const;
    int measure_line_height() const;
    int measure_baseline() const;
    // Takes the page's colours of the current state (engine RGBA, css_color): the background
    // becomes the widget colour; a text colour other than 0 becomes the text and caret colour,
    // 0 keeps both.
    void apply_style_colors(uint32_t background, uint32_t text);

    // Toolkit key code of the access key; 0: the label's underlined character.
    int shortcut = 0;
    // Event position of the last press, for the hand-off of a drag.
    int push_x = 0, push_y = 0;
    // True only while a drag is being handed to a parent: every event is refused.
    bool handing_off = false;

private:
    int handle_shortcut();
    // Takes the focus as a press or the access key does; false when that deleted the field.
    bool take_focus_from_event();
    // The field's face at a size, bounded for the toolkit.
    void select_font(int size) const;
    int text_left() const;
};

} // namespace qorgui
