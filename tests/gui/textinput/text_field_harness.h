#pragma once

#include "gui/textinput/text_input_state.h"

#include <set>
#include <string>

namespace qortest {

// A text field driven as the toolkit widget drives it: a manual wall clock, a keyboard whose held
// keys the test chooses, the reveal timer on that clock, and counts of tones and callbacks.
class TextFieldHarness {
public:
    TextFieldHarness();
    TextFieldHarness(const TextFieldHarness&) = delete;
    TextFieldHarness& operator=(const TextFieldHarness&) = delete;

    // A non-character key (key code only).
    qorgui::KeyResult key(int code, bool injected = false);
    // A character key with its UTF-8 text; the key code is the text's first byte.
    qorgui::KeyResult type(const std::string& text, bool injected = false);
    // Types each byte of an ASCII text as its own key.
    void type_each(const std::string& text);
    // A pointer press at x pixels into the text area, with 10 pixels per character.
    void press(int x);
    // Moves the clock; a due reveal timer fires.
    void advance(int ms);
    // The whole text as drawn.
    std::string shown();

    qorgui::TextInputState field;
    int clock = 0;
    std::set<int> down; // keys held down
    bool has_callback = false;
    int beeps = 0;
    int callbacks = 0;
    bool timer_armed = false;
    int timer_due = 0;

private:
    qorgui::KeyResult apply(const qorgui::KeyEvent& event);
};

} // namespace qortest
