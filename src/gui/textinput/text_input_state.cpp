/*
 * Holds the value, caret and key state of a text field and turns key events and presses into edits
 * and display strings. handle_key clears the edited_ and refused_ flags, forgets released keys and
 * passes the event to the amount, mode key or text path; the helpers set the flags, and handle_key
 * turns them into the change and beep of the result. In number mode the caret is no index into the
 * text: it equals decimals() in the integer part, counts places from the right among the decimals,
 * and is -1 behind the last one. Display calls may tidy the digits of an amount.
 */
#include "gui/textinput/text_input_state.h"

#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "common/base/timespec.h"
#include "gui/textinput/key_codes.h"
#include "gui/textinput/keymap.h"
#include "gui/textinput/text_display.h"
#include "gui/textinput/text_layout.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <climits>

namespace qorgui {

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

void stripLeadingZeros(std::u32string& digits)
{
    // A text of zeros only becomes empty, so an amount of zero may be stored as the empty text;
    // value() gives "0" for it.
    std::size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == U'0')
        ++zeros;
    digits.erase(0, zeros);
}

bool allZeros(const std::u32string& digits)
{
    // The empty text counts as all zeros too.
    return std::all_of(digits.begin(), digits.end(), [](char32_t c) { return c == U'0'; });
}

// Milliseconds from `then` to `now` on a clock that wraps in 32 bits.
int32_t elapsed(int now, int then)
{
    // Unsigned subtraction wraps, so the span stays right across the overflow: from -16 to 16 is
    // 32 ms.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

} // namespace

int wall_clock_ms()
{
    const qorhtml::TimeSpec now = qorhtml::realtimeNow();
    // Just the low 32 bits are kept, so a single reading means nothing by itself; use differences
    // taken with elapsed().
    const uint64_t ms = static_cast<uint64_t>(now.sec) * 1000u + static_cast<uint64_t>(now.nsec / 1000000);
    return static_cast<int>(static_cast<uint32_t>(ms));
}

// With the default key_is_down, recorded keys count as released at the next event and do not block
// typing.
TextInputState::TextInputState() : now_ms(wall_clock_ms), key_is_down([](int) { return false; }) {}

int TextInputState::decimals() const
{
    return std::clamp(precision, 0, kMaxPrecision);
}

bool TextInputState::set_value(const std::string& utf8)
{
    std::u32string value = qorhtml::utf8ToUcs4(utf8);
    // The cut comes before the comparison: setting "abcdef" with a maximum of 3 over "abc" reports
    // no change.
    if (max_length > 0 && static_cast<std::size_t>(max_length) < value.size())
        value.resize(static_cast<std::size_t>(max_length));
    const bool changed = value != text;
    text = value;
    // An amount with a decimal key starts in the integer part; without one the digits shift in
    // from the right and the caret rests at 0.
    if (input_mode == MODE_NUMBER)
        cursor = decimal_key != 0 ? decimals() : 0;
    else
        set_cursor(static_cast<int>(text.size()), true);
    return changed;
}

void TextInputState::set_mask(const std::string& utf8_mask, int max)
{
    max_length = 0;
    mask = qorhtml::utf8ToUcs4(utf8_mask);
    const long long places = std::count(mask.begin(), mask.end(), U'*');
    max_length = static_cast<int>(std::min<long long>(places, INT_MAX));
    if (max != 0 && max < max_length)
        max_length = max;
    if (max_length > 0 && text.size() > static_cast<std::size_t>(max_length)) {
        text.resize(static_cast<std::size_t>(max_length));
        // the caret stays inside the shortened text
        if (input_mode != MODE_NUMBER && cursor > max_length)
            cursor = max_length;
    }
}

void TextInputState::set_placeholder(const std::string& utf8)
{
    placeholder = qorhtml::utf8ToUcs4(utf8);
}

void TextInputState::set_separators(const std::string& thousands, const std::string& decimal)
{
    thousands_separator = qorhtml::utf8ToUcs4(thousands);
    decimal_separator = qorhtml::utf8ToUcs4(decimal);
    // Without a fallback the decimals would run into the integer digits. An empty thousands
    // separator is kept, as it turns grouping off.
    if (decimal_separator.empty())
        decimal_separator = U".";
}

void TextInputState::set_keymap(const std::string& keymap_text, const std::string& allowed_utf8)
{
    // The new settings replace the old ones as a whole. They apply to later typing; text already
    // in the field is not filtered again.
    KeyMapSettings settings = parse_keymap(keymap_text, allowed_utf8);
    keymap = std::move(settings.keymap);
    allowed_chars = std::move(settings.allowed_chars);
    multitap_mode = settings.multitap_mode;
    mode_key = settings.mode_key;
}

void TextInputState::set_cursor(int index, bool reset)
{
    // pending_keys names the key whose character the mode key may still change. Once the caret
    // moves elsewhere, that step would replace some other character, so the keys are dropped. The
    // index is stored without a range check, which is left to the callers.
    if (reset && index != cursor)
        pending_keys.clear();
    cursor = index;
}

void TextInputState::move_cursor(int index)
{
    if (index < 0)
        index = 0;
    // For an amount the index is a place counted from the right, so its upper bound is decimals()
    // and not the text length.
    if (input_mode == MODE_NUMBER)
        cursor = std::min(index, decimals());
    else if (!append_only)
        set_cursor(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(index), text.size())),
                   true);
}

std::string TextInputState::value() const
{
    if (input_mode == MODE_NUMBER && text.empty())
        return "0";
    return qorhtml::ucs4ToUtf8(text);
}

int TextInputState::count_held_keys()
{
    int held = 0;
    // Slots of released keys are emptied here, which makes room for record_held later in the same
    // event. Without a key_is_down function each recorded key counts as released.
    for (int& key : held_keys) {
        if (key == 0)
            continue;
        if (!key_is_down || !key_is_down(key))
            key = 0;
        else
            ++held;
    }
    return held;
}

void TextInputState::record_held(int key)
{
    // The third slot is overwritten when the first two are taken. A key that repeats while down
    // may fill several slots, which does no harm because callers just test whether the count is
    // above 0.
    if (held_keys[0] == 0)
        held_keys[0] = key;
    else if (held_keys[1] == 0)
        held_keys[1] = key;
    else
        held_keys[2] = key;
}

void TextInputState::start_reveal(KeyResult& result)
{
    // The flag makes shown_value() show the character in front of the caret, and the result asks
    // the widget to start the timer that ends this.
    if (input_mode != MODE_PASSWORD || reveal_ms == 0)
        return;
    reveal_last = true;
    result.reveal = RevealTimer::Start;
}

KeyResult TextInputState::handle_key(const KeyEvent& event)
{
    if (read_only)
        return KeyResult();
    refused_ = false;
    edited_ = false;
    const int held = count_held_keys();
    KeyResult result;
    if (input_mode == MODE_NUMBER) {
        // amounts are rewritten as a whole (zeros padded and stripped): compare them
        const std::u32string before = text;
        result = number_key(event, held);
        edited_ = text != before;
    } else {
        // the caret always lies inside the text, whatever was set from outside
        cursor = std::clamp(cursor, 0, static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)));
        // The mode key is tested before the text path, where it could type a character or, as a
        // command, reset last_tap_key. Timed multi-tap has no use for a mode key, so there it is
        // an ordinary key.
        if (multitap_mode != 0 && mode_key != 0 && event.key == mode_key)
            result = mode_key_step(event, held);
        else
            result = text_key(event, held);
    }
    result.changed = edited_;
    result.beep = refused_ && beep_on_error;
    return result;
}

KeyResult TextInputState::text_key(const KeyEvent& event, int held)
{
    std::u32string chars;
    bool isChar = event.is_char;
    if (isChar) {
        chars = qorhtml::utf8ToUcs4(event.text);
    } else if (event.key == FL_F + 10 || event.key == FL_F + 11) {
        // F10 and F11 type '*' and '#' when the key map knows those keys
        const char c = event.key == FL_F + 10 ? '*' : '#';
        if (keymap.count(c) != 0) {
            isChar = true;
            chars = std::u32string(1, static_cast<char32_t>(c));
        }
    }
    if (!isChar)
        return text_command(event);
    // A character that arrives while a recorded command key is still down is dropped. Commands
    // have returned above and are not held up by this.
    if (held > 0)
        return KeyResult();
    // The character being composed is replaced: the old one goes first, so the new one lands in
    // its place and a full field has room for it.
    if (event.compose_delete && cursor > 0) {
        --cursor;
        text.erase(static_cast<std::size_t>(cursor), 1);
        edited_ = true;
    }
    // Injected characters are entered as they are, even when a key map is set.
    if (!keymap.empty() && !event.injected)
        return multitap_step(chars, false);
    return insert_plain(chars);
}

KeyResult TextInputState::insert_plain(const std::u32string& chars)
{
    KeyResult result;
    result.handled = 1;
    result.redraw = true;
    std::u32string kept;
    for (char32_t c : chars)
        if (char_allowed(allowed_chars, c))
            kept += c;
    // One forbidden character marks the input as refused, yet the allowed ones are still entered.
    // The event counts as handled even when nothing is left.
    if (kept.size() != chars.size())
        refused_ = true;
    if (kept.empty())
        return result;
    if (max_length > 0 && text.size() >= static_cast<std::size_t>(max_length)) {
        refused_ = true;
        return result;
    }
    text.insert(static_cast<std::size_t>(cursor), kept);
    edited_ = true;
    set_cursor(cursor + static_cast<int>(kept.size()), true);
    start_reveal(result);
    return result;
}

KeyResult TextInputState::text_command(const KeyEvent& event)
{
    KeyResult result;
    result.redraw = true;
    // Any command ends the reveal, both the flag here and the timer in the widget. Clearing
    // last_tap_key makes the next tap of the same key start a new character instead of cycling the
    // one before.
    result.reveal = RevealTimer::Stop;
    reveal_last = false;
    last_tap_key = 0;
    const int length = static_cast<int>(text.size());
    const int key = event.key;
    switch (key) {
    case FL_BackSpace:
        // In an empty field Backspace is not marked as handled; with the caret at the front of a
        // text it is, though nothing is erased.
        if (!text.empty()) {
            if (cursor > 0) {
                pending_keys.clear();
                --cursor;
                text.erase(static_cast<std::size_t>(cursor), 1);
                edited_ = true;
            }
            result.handled = 1;
        }
        break;
    case FL_Delete:
        if (cursor < length) {
            text.erase(static_cast<std::size_t>(cursor), 1);
            edited_ = true;
        }
        result.handled = 1;
        break;
    case FL_Home:
        if (!append_only)
            set_cursor(0, true);
        result.handled = 1;
        break;
    case FL_End:
        set_cursor(length, true);
        result.handled = 1;
        break;
    case FL_Left:
        if (cursor != 0 && !append_only) {
            pending_keys.clear();
            --cursor;
        }
        result.handled = 1;
        break;
    case FL_Right:
        if (cursor < length) {
            pending_keys.clear();
            ++cursor;
        }
        result.handled = 1;
        break;
    case FL_Up:
    case FL_Down:
        result.handled = 1;
        break;
    case FL_Enter:
    case FL_KP_Enter:
        // Enter is taken only when there is a callback to run, but it is recorded as held either
        // way.
        result.run_callback = event.has_callback;
        result.handled = event.has_callback ? 1 : 0;
        break;
    default:
        // Escape and the function keys are recorded as held without being marked as handled.
        if (key != FL_Escape && !is_function_key(key))
            return result; // not a key of this field, and not recorded
        break;
    }
    record_held(key);
    return result;
}

KeyResult TextInputState::mode_key_step(const KeyEvent& event, int held)
{
    KeyResult result;
    if (held > 0)
        return result;
    result.handled = 1;
    if (event.injected || pending_keys.empty())
        return result;
    // A copy is passed because multitap_step takes its characters by reference and may clear
    // pending_keys.
    const std::u32string chars = pending_keys;
    return multitap_step(chars, true);
}

KeyResult TextInputState::multitap_step(const std::u32string& chars, bool mode_step)
{
    KeyResult result;
    result.handled = 1;
    result.redraw = true;
    // The typed characters are kept for a later mode key; a mode step must not overwrite them, as
    // it runs on those same characters.
    if (multitap_mode != 0 && !mode_step)
        pending_keys = chars;
    // The key map is indexed by the first UTF-8 byte of the key, so the first character is encoded
    // to find its entry. A key without an entry stands for its own allowed characters.
    char key = 0;
    if (!chars.empty()) {
        char bytes[8];
        qorhtml::encodeUtf8(static_cast<uint32_t>(chars[0]), bytes);
        key = bytes[0];
    }
    const int now = now_ms ? now_ms() : 0;
    std::u32string sequence;
    const auto entry = keymap.find(key);
    if (entry != keymap.end()) {
        sequence = entry->second;
    } else {
        for (char32_t c : chars)
            if (char_allowed(allowed_chars, c))
                sequence += c;
        if (sequence.size() != chars.size())
            refused_ = true;
    }
    bool cycle = false;
    if (sequence.size() >= 2) {
        // Timed mode cycles on a repeat of the same key within 999 ms, alpha mode on the mode key
        // alone, and mixed mode on either. With "2=abc2ABC", two quick taps of 2 give "b" in timed
        // mode but "aa" in alpha mode, where the mode key then turns the last "a" into "b".
        const bool sameKeySoon = key == last_tap_key && elapsed(now, last_tap_ms) <= 999;
        if (multitap_mode == MULTITAP_TIMED)
            cycle = sameKeySoon;
        else if (multitap_mode == MULTITAP_ALPHA)
            cycle = mode_step;
        else if (multitap_mode == MULTITAP_MIXED)
            cycle = mode_step || sameKeySoon;
    }
    if (cycle) {
        // The search wraps from the last character to the first, and a last_tap_char that is not
        // in the sequence starts it from the front.
        std::size_t next = 0;
        for (std::size_t i = 0; i < sequence.size(); ++i)
            if (sequence[i] == static_cast<char32_t>(last_tap_char)) {
                next = i + 1 < sequence.size() ? i + 1 : 0;
                break;
            }
        // the character the previous tap entered gives way to the next one of the sequence
        char32_t erased = 0;
        const bool erasedOne = cursor > 0;
        if (erasedOne) {
            --cursor;
            erased = text[static_cast<std::size_t>(cursor)];
            text.erase(static_cast<std::size_t>(cursor), 1);
        }
        last_tap_char = static_cast<uint16_t>(sequence[next] & 0xFFFF);
        // The limit is tested after the erase, so in a field filled exactly to its maximum the
        // last character can still be cycled.
        if (max_length > 0 && text.size() >= static_cast<std::size_t>(max_length)) {
            edited_ = edited_ || erasedOne;
            refused_ = true;
            return result;
        }
        text.insert(static_cast<std::size_t>(cursor), 1, static_cast<char32_t>(last_tap_char));
        // Replacing a character by the same one is no edit, but an edit made earlier in this
        // event, such as a compose deletion, stays noted.
        edited_ = edited_ || !erasedOne || erased != static_cast<char32_t>(last_tap_char);
        ++cursor;
    } else if (sequence.empty()) {
        last_tap_char = 0;
    } else {
        last_tap_char = static_cast<uint16_t>(sequence[0] & 0xFFFF);
        if (max_length > 0 && text.size() >= static_cast<std::size_t>(max_length)) {
            refused_ = true;
            return result;
        }
        text.insert(static_cast<std::size_t>(cursor), 1, static_cast<char32_t>(last_tap_char));
        edited_ = true;
        // A sequence of one character has nothing to cycle through, so the mode key gets nothing
        // to work on.
        if (sequence.size() == 1)
            pending_keys.clear();
        ++cursor;
    }
    last_tap_key = key;
    last_tap_ms = now;
    if (!sequence.empty())
        start_reveal(result);
    return result;
}

KeyResult TextInputState::number_key(const KeyEvent& event, int held)
{
    const int places = decimals();
    // Values set from outside are brought into range before they are used to index digits from the
    // right.
    cursor = std::clamp(cursor, -1, places);
    if (event.is_char && held > 0)
        return KeyResult();
    KeyResult result;
    result.redraw = true;
    const int key = event.key;
    // The decimal key is tested before characters, because number_digits would refuse one that
    // types something like ".". From the integer part it moves to the first decimal; among the
    // decimals it changes nothing.
    if (decimal_key != 0 && key == decimal_key) {
        if (cursor == places)
            cursor = places - 1;
        if (key == FL_Escape || is_function_key(key))
            record_held(key);
        result.handled = 1;
        return result;
    }
    if (event.is_char)
        return number_digits(event.text);
    switch (key) {
    case FL_BackSpace:
        record_held(key);
        return number_backspace();
    // An amount has no free caret: these keys are taken without effect.
    case FL_Home:
    case FL_Left:
    case FL_Up:
    case FL_Right:
    case FL_Down:
    case FL_End:
        record_held(key);
        result.handled = 1;
        return result;
    case FL_Enter:
    case FL_KP_Enter:
        record_held(key);
        result.run_callback = event.has_callback;
        result.handled = event.has_callback ? 1 : 0;
        return result;
    default:
        if (key == FL_Escape || is_function_key(key))
            record_held(key);
        return result;
    }
}

KeyResult TextInputState::number_digits(const std::string& event_text)
{
    KeyResult result;
    result.handled = 1;
    result.redraw = true;
    const std::u32string chars = qorhtml::utf8ToUcs4(event_text);
    std::u32string digits;
    for (char32_t c : chars)
        if (isDigit(c))
            digits += c;
    if (digits.size() != chars.size())
        refused_ = true;
    if (digits.empty())
        return result;
    const std::size_t places = static_cast<std::size_t>(decimals());
    const std::size_t limit = max_length > 0 ? static_cast<std::size_t>(max_length) : 0;
    if (decimal_key == 0) {
        // the digits shift in from the right
        text += digits;
        // With precision 2, typing 1, 2, 3 stores "123" and shows 1.23. Above the limit the cut at
        // the end takes off what was just typed.
        stripLeadingZeros(text);
        if (limit > 0 && limit < text.size()) {
            text.resize(limit);
            refused_ = true;
        }
        return result;
    }
    // Padding makes sure that a digit exists for each decimal place and one in front of them. With
    // 2 places, typing 5 into an empty amount turns "000" into "0500" and, once stripped, "500".
    if (text.size() <= places)
        text.insert(0, places + 1 - text.size(), U'0');
    const bool integerPart = cursor == static_cast<int>(places);
    if (integerPart) {
        text.insert(text.size() - places, digits);
    } else {
        if (cursor < 0)
            cursor = 0;
        // Decimals are overwritten from left to right. From "500" with caret 1, typing 7 gives
        // "570" and caret 0, then 3 gives "573" and caret -1; a further digit replaces the last
        // decimal again.
        text[text.size() - 1 - static_cast<std::size_t>(cursor)] = digits[0];
        cursor = std::max(cursor - 1, -1);
    }
    stripLeadingZeros(text);
    if (limit > 0 && limit < text.size()) {
        if (integerPart) {
            // the digit just typed goes again
            while (limit > places && text.size() > limit)
                text.erase(limit - places, 1);
        } else {
            text.resize(limit);
        }
        refused_ = true;
    }
    return result;
}

KeyResult TextInputState::number_backspace()
{
    KeyResult result;
    result.redraw = true;
    const int places = decimals();
    // There is nothing to take away, so the key is not marked as handled. Among the decimals the
    // caret can still step back, even when all digits are 0.
    if (allZeros(text) && (decimal_key == 0 || cursor == places))
        return result;
    if (!allZeros(text) && decimal_key == 0) {
        // All digits shift one place to the right: "123" with precision 2 goes from 1.23 to 0.12.
        text.pop_back();
        if (text.empty())
            text = U"0";
        result.handled = 1;
        return result;
    }
    // a decimal-key entry steps back one decimal place, then clears or removes that digit
    if (cursor < places)
        ++cursor;
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    // An integer digit is removed, while a decimal is set to 0 so that the others keep their
    // places: "573" with caret -1 becomes "570", then "500", then "00". Where stripped zeros leave
    // no digit at that place, nothing needs clearing.
    if (cursor == places && places < length)
        text.erase(static_cast<std::size_t>(length - 1 - cursor), 1);
    else if (cursor < length)
        text[static_cast<std::size_t>(length - 1 - cursor)] = U'0';
    result.handled = 1;
    return result;
}

std::u32string TextInputState::shown_value() const
{
    if (input_mode != MODE_PASSWORD)
        return text;
    // One password character stands for each value character, so caret and mask positions stay
    // valid for the hidden text.
    std::u32string shown(text.size(), static_cast<char32_t>(password_char));
    if (reveal_last && cursor > 0 && static_cast<std::size_t>(cursor) <= text.size())
        shown[static_cast<std::size_t>(cursor) - 1] = text[static_cast<std::size_t>(cursor) - 1];
    return shown;
}

std::u32string TextInputState::apply_mask(const std::u32string& value, const std::u32string& mask_text,
                                          int& caret) const
{
    return qorgui::apply_mask(value, mask_text, caret, right_fill);
}

void TextInputState::display_text(std::string& out, int caret)
{
    if (input_mode == MODE_NUMBER) {
        // The stored text itself is tidied, since set_value accepts any characters and
        // format_number expects digits.
        stripLeadingZeros(text);
        text.erase(std::remove_if(text.begin(), text.end(), [](char32_t c) { return !isDigit(c); }),
                   text.end());
        const std::u32string formatted =
            format_number(text, decimals(), thousands_separator, decimal_separator);
        if (caret < 0)
            out = qorhtml::ucs4ToUtf8(prefix + formatted + postfix);
        else
            out = qorhtml::ucs4ToUtf8(prefix + formatted.substr(0, number_caret_length(formatted, caret)));
        return;
    }
    std::u32string shown = shown_value();
    // The mask comes before the prefix: it moves the caret as an index into the value, and the
    // prefix length is added afterwards.
    if (!mask.empty())
        shown = apply_mask(shown, mask, caret);
    if (caret >= 0)
        caret = static_cast<int>(std::min<long long>(static_cast<long long>(caret) + prefix.size(), INT_MAX));
    out = visual_line(prefix + shown + postfix, rtl, caret);
}

DisplayLines TextInputState::display_lines()
{
    DisplayLines lines;
    // Stripping first lets an amount of zeros count as empty, so that the placeholder can show.
    if (input_mode == MODE_NUMBER)
        stripLeadingZeros(text);
    if (text.empty() && !placeholder.empty()) {
        lines.whole = visual_line(placeholder, rtl, -1);
        lines.placeholder = true;
        return lines;
    }
    display_text(lines.whole, -1);
    display_text(lines.front, cursor);
    return lines;
}

void TextInputState::press(int x, const std::function<double(const std::string&)>& text_width)
{
    // The reveal ends first, so the widths below are measured on the hidden characters.
    reveal_last = false;
    if (input_mode == MODE_NUMBER) {
        cursor = decimal_key != 0 ? decimals() : 0;
        return;
    }
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    if (append_only) {
        set_cursor(length, true);
        return;
    }
    if (text.empty()) {
        set_cursor(0, true);
        return;
    }
    std::u32string shown = shown_value();
    if (!mask.empty()) {
        int noCaret = -1;
        shown = apply_mask(shown, mask, noCaret);
    }
    qorhtml::BidiLine line(prefix + shown + postfix, rtl);
    const std::u32string visual = line.visual();
    const int pointer =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + scroll_offset, INT_MIN, INT_MAX));
    // The callback measures the first count characters of the visual line. Its result is clamped
    // because converting a double beyond int's range is undefined.
    const int position = visual_position_at(
        pointer, static_cast<int>(std::min<std::size_t>(visual.size(), INT_MAX)), [&](int count) {
            const double width =
                text_width(qorhtml::ucs4ToUtf8(visual.substr(0, static_cast<std::size_t>(count))));
            return static_cast<int>(std::clamp(width, -1e9, 1e9));
        });
    // The steps from here undo the display in reverse: prefix off, then mask characters, then the
    // empty places in front of a right-filled value.
    long long k =
        static_cast<long long>(line.logical_index(position)) - static_cast<long long>(prefix.size());
    // the caret counts value characters: mask characters in front of it do not
    for (std::size_t i = mask.size(); i-- > 0;)
        if (mask[i] != U'*' && k >= static_cast<long long>(i))
            --k;
    if (right_fill) {
        const long long places = std::count(mask.begin(), mask.end(), U'*');
        // Mask "****" shows "12" as "__12", so index 3 becomes 3 - 2 = 1.
        if (places > length)
            k -= places - length;
    }
    // Presses on the prefix, the postfix or empty places end up at the nearer end of the value.
    set_cursor(static_cast<int>(std::clamp<long long>(k, 0, length)), true);
}

} // namespace qorgui
