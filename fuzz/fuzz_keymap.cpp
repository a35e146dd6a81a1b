// The key map reader on arbitrary bytes, then a text field with that map typed at by arbitrary key
// events (event texts of any bytes, the mode key, editing keys, a moving wall clock) and drawn.
// Input: allowed characters, NUL, key map text, NUL, a settings byte, then one byte per event
// (character events carry up to four text bytes behind it).
#include "gui/textinput/keymap.h"
#include "gui/textinput/text_input_state.h"

#include <FL/Enumerations.H>

#include <cstdint>
#include <string>

namespace {

constexpr int kMaxEvents = 4096;

void checkSettings(const qorgui::KeyMapSettings& settings)
{
    for (const auto& entry : settings.keymap) {
        if (entry.second.empty())
            __builtin_trap();
        for (char32_t c : entry.second)
            if (!qorgui::char_allowed(settings.allowed_chars, c))
                __builtin_trap();
    }
}

void checkField(const qorgui::TextInputState& field)
{
    if (field.input_mode == qorgui::TextInputState::MODE_NUMBER) {
        if (field.cursor < -1 || field.cursor > field.decimals())
            __builtin_trap();
    } else if (field.cursor < 0 || static_cast<size_t>(field.cursor) > field.text.size()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string allowed = input.substr(0, first);
    const std::string map =
        first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1);
    checkSettings(qorgui::parse_keymap(map, allowed));
    if (second == std::string::npos || second + 1 >= input.size())
        return 0;

    const uint8_t settings = static_cast<uint8_t>(input[second + 1]);
    int clock = 0;
    int held = 0;
    qorgui::TextInputState field;
    field.now_ms = [&clock] { return clock; };
    field.key_is_down = [&held](int key) { return key == held; };
    field.input_mode = static_cast<qorgui::TextInputState::Mode>(settings % 3);
    field.max_length = (settings >> 2) & 7;
    field.precision = (settings >> 5) & 3;
    field.decimal_key = (settings & 0x80) != 0 ? '.' : 0;
    field.reveal_ms = 1000;
    field.set_separators(".", ",");
    field.set_keymap(map, allowed);
    if ((settings & 0x10) != 0)
        field.set_mask(allowed, 0);
    field.set_value(map.substr(0, 8));
    field.prefix = U"a\u05D0 ";
    field.postfix = U" \u05D1";
    field.rtl = (settings & 0x08) != 0;

    // a field takes one key per event: beyond a few thousand the text only grows, and each redraw
    // measures the whole of it
    size_t at = second + 2;
    int events = 0;
    while (at < input.size() && events < kMaxEvents) {
        const uint8_t e = static_cast<uint8_t>(input[at++]);
        qorgui::KeyEvent event;
        switch (e & 7) {
        case 0:
        case 6: {
            const size_t n = std::min<size_t>(1 + ((e >> 3) & 3), input.size() - at);
            event.text = input.substr(at, n);
            at += n;
            event.key = event.text.empty() ? 0 : static_cast<unsigned char>(event.text[0]);
            event.is_char = true;
            event.injected = (e & 7) == 6;
            event.compose_delete = (e & 0x80) != 0;
            break;
        }
        case 1:
            event.key = FL_BackSpace;
            break;
        case 2:
            event.key = (e & 8) != 0 ? FL_Left : FL_Right;
            break;
        case 3:
            event.key = (e & 8) != 0 ? FL_Home : FL_Delete;
            break;
        case 4:
            event.key = (e & 8) != 0 ? field.mode_key : FL_F + 10 + ((e >> 4) & 1);
            break;
        case 5:
            clock += (e >> 3) * 100;
            ++events;
            continue;
        default:
            if ((e & 8) != 0)
                field.press((e >> 4) * 7, [](const std::string& text) { return text.size() * 6.0; });
            else
                held = (e & 0x10) != 0 ? FL_Enter : 0;
            event.key = FL_Enter;
            event.has_callback = (e & 0x20) != 0;
            break;
        }
        field.handle_key(event);
        checkField(field);
        // drawing costs the text's length: not after every event
        if (++events % 16 == 0)
            field.display_lines();
    }
    field.display_lines();
    field.value();
    return 0;
}
