/*
 * Turns key codes, typed text and pointer presses into calls on the field and acts on the
 * KeyResult of each key. key() and type() build the event; apply() passes it on, keeps the reveal
 * timer and counts tones and callbacks. Time moves when a test writes clock or calls advance(),
 * but only advance() can fire the timer.
 */
#include "text_field_harness.h"

namespace qortest {

TextFieldHarness::TextFieldHarness()
{
    // Both lambdas hold this, so a copied field would go on reading the first harness's clock and
    // keys.
    field.now_ms = [this] { return clock; };
    field.key_is_down = [this](int key) { return down.count(key) != 0; };
}

qorgui::KeyResult TextFieldHarness::apply(const qorgui::KeyEvent& event)
{
    const qorgui::KeyResult result = field.handle_key(event);
    if (result.reveal == qorgui::RevealTimer::Stop) {
        timer_armed = false;
    } else if (result.reveal == qorgui::RevealTimer::Start) {
        timer_armed = true;
        timer_due = clock + field.reveal_ms;
    }
    if (result.run_callback)
        ++callbacks;
    if (result.beep)
        ++beeps;
    return result;
}

qorgui::KeyResult TextFieldHarness::key(int code, bool injected)
{
    qorgui::KeyEvent event;
    event.key = code;
    event.injected = injected;
    event.has_callback = has_callback;
    return apply(event);
}

qorgui::KeyResult TextFieldHarness::type(const std::string& text, bool injected)
{
    qorgui::KeyEvent event;
    // Without the cast a byte such as 0xC3 would give a negative key code where char is signed.
    event.key = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    event.text = text;
    event.is_char = true;
    event.injected = injected;
    event.has_callback = has_callback;
    return apply(event);
}

void TextFieldHarness::type_each(const std::string& text)
{
    for (char c : text)
        type(std::string(1, c));
}

void TextFieldHarness::press(int x)
{
    field.press(x, [](const std::string& utf8) {
        double width = 0;
        // UTF-8 continuation bytes add no width, so a two-byte character is 10 pixels wide.
        for (unsigned char c : utf8)
            if ((c & 0xC0) != 0x80)
                width += 10;
        return width;
    });
    timer_armed = false;
}

void TextFieldHarness::advance(int ms)
{
    clock += ms;
    if (timer_armed && clock - timer_due >= 0) {
        timer_armed = false;
        field.end_reveal();
    }
}

std::string TextFieldHarness::shown()
{
    std::string out;
    field.display_text(out, -1);
    return out;
}

} // namespace qortest
