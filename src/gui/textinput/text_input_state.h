#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace qorgui {

// One key event as the text field sees it, filled by the widget from the toolkit's event state.
struct KeyEvent {
    int key = 0;                 // toolkit key code (Fl::event_key())
    std::string text;            // event text, UTF-8, any bytes (Fl::event_text(), Fl::event_length())
    bool is_char = false;        // the toolkit's compose step took the key for a character
    bool compose_delete = false; // the compose step asked to remove the character before the caret
    bool injected = false;       // a key made up by the dialog's "sendkey" (key_injection_active)
    bool has_callback = false;   // the widget has a callback for Enter
};

// What the widget must do with the reveal timer of a password field (end_reveal when it fires).
enum class RevealTimer { Keep, Start, Stop };

// What a key did; the widget acts on it in this order: reveal timer, callback, redraw, beep.
struct KeyResult {
    int handled = 0;                        // the event result for the toolkit
    bool run_callback = false;              // Enter with a callback: do_callback() under a widget tracker,
                                            // and nothing more when the field was deleted by it
    bool redraw = false;                    // the look may have changed
    bool beep = false;                      // refused input on a field that beeps: one error tone
    bool changed = false;                   // the text changed
    RevealTimer reveal = RevealTimer::Keep; // Start: (re)arm the timer for reveal_ms; Stop: remove it
};

// What the field draws (the toolkit widget measures and paints these texts).
struct DisplayLines {
    std::string whole;        // the whole line in visual order, UTF-8
    std::string front;        // the part of it in front of the caret
    bool placeholder = false; // whole is the placeholder (drawn in placeholder_color)
};

// The state and editing rules of a single-line text field: text, number and password modes, masks,
// allowed characters, prefix and postfix, key map with multi-tap entry, held keys and the password
// reveal. No display is needed: the toolkit widget forwards its events here, measures and draws
// what `display_lines` gives, and supplies the clock and the keyboard state.
class TextInputState {
public:
    enum Mode { MODE_TEXT = 0, MODE_PASSWORD = 1, MODE_NUMBER = 2 };
    // decimals of an amount beyond this are not kept (a page may give any number)
    static constexpr int kMaxPrecision = 64;

    TextInputState();

    // Sets the text from UTF-8 (cut to max_length); whether it differs from the old text. The caret
    // goes to the end.
    bool set_value(const std::string& utf8);
    bool clear_value() { return set_value(std::string()); }
    // The input mask ('*' marks a place); max_length becomes the number of places, or `max` when it
    // is non-zero and smaller; a longer text is cut.
    void set_mask(const std::string& utf8_mask, int max);
    void set_placeholder(const std::string& utf8);
    // Group and decimal separators of an amount; an empty decimal separator becomes ".".
    void set_separators(const std::string& thousands, const std::string& decimal);
    // The key map text and the allowed characters (see parse_keymap).
    void set_keymap(const std::string& keymap_text, const std::string& allowed_utf8);
    // Moves the caret; with `reset`, a move forgets the multi-tap key.
    void set_cursor(int index, bool reset);
    // Moves the caret as the dialog's cursor commands do (clamped; never in an append-only field).
    void move_cursor(int index);
    // The text as UTF-8; "0" for an empty amount.
    std::string value() const;

    // One FL_KEYBOARD event (the digit-run limit is the widget's, before this).
    KeyResult handle_key(const KeyEvent& event);
    // A pointer press `x` pixels right of the text area's left edge: places the caret under it.
    // `text_width` measures UTF-8 at applied_font_size. Ends the reveal (remove the timer).
    void press(int x, const std::function<double(const std::string&)>& text_width);
    // The reveal timer fired, or a pointer event ended the reveal: the password is hidden again.
    void end_reveal() { reveal_last = false; }

    // The text to draw: with caret -1 the whole line in visual order, with a caret >= 0 the part
    // in front of that caret. An amount first drops leading zeros and non-digits from `text`.
    void display_text(std::string& out, int caret);
    // apply_mask with this field's right_fill.
    std::u32string apply_mask(const std::u32string& value, const std::u32string& mask, int& caret) const;
    // The whole line, the part in front of the caret, or the placeholder when the field is empty.
    DisplayLines display_lines();

    // The decimals in use: precision within 0 .. kMaxPrecision.
    int decimals() const;

    // Wall-clock milliseconds truncated to 32 bits, for the one-second multi-tap rule.
    std::function<int()> now_ms;
    // Whether a toolkit key is still held down (the widget asks the keyboard; none by default).
    std::function<bool(int key)> key_is_down;

    Mode input_mode = MODE_TEXT;
    int padding[4] = {0, 0, 0, 0}; // top, right, bottom, left
    std::u32string prefix, postfix;
    std::u32string text;
    std::u32string mask;
    int max_length = 0; // 0: no limit
    int precision = 0;
    std::u32string thousands_separator;
    std::u32string decimal_separator = U".";
    // text and password: an index into text; number: decimal places still open right of the caret
    int cursor = 0;
    bool rtl = false;
    bool right_fill = false;
    int scroll_offset = 0;
    std::u32string placeholder;
    int reveal_ms = 0;
    bool reveal_last = false;
    bool show_caret = true;
    bool append_only = false;
    bool beep_on_error = false;
    bool read_only = false;
    uint16_t password_char = 42;
    int valign = 1;
    int align = 3;
    int font = 0;
    int font_size = 14; // negative: fit the text, never below the absolute value
    int applied_font_size = 14;
    uint32_t text_color = 56;
    uint32_t caret_color = 56;
    std::map<char, std::u32string> keymap;
    std::set<uint16_t> allowed_chars;
    char last_tap_key = 0;
    int mode_key = 0;
    int multitap_mode = 0;
    std::u32string pending_keys;
    uint16_t last_tap_char = 0;
    int last_tap_ms = 0;
    int decimal_key = 0;
    int held_keys[3] = {0, 0, 0};

private:
    int count_held_keys();
    void record_held(int key);
    void start_reveal(KeyResult& result);
    KeyResult text_key(const KeyEvent& event, int held);
    KeyResult insert_plain(const std::u32string& chars);
    KeyResult text_command(const KeyEvent& event);
    KeyResult mode_key_step(const KeyEvent& event, int held);
    KeyResult multitap_step(const std::u32string& chars, bool mode_step);
    KeyResult number_key(const KeyEvent& event, int held);
    KeyResult number_digits(const std::string& event_text);
    KeyResult number_backspace();
    std::u32string shown_value() const;

    bool refused_ = false; // the current event refused input
    bool edited_ = false;  // the current event changed the text
};

// The platform's wall clock in milliseconds (seconds x 1000 + milliseconds), truncated to 32 bits.
int wall_clock_ms();

} // namespace qorgui
