/*
 * Turns a script into a list of events and plays that list through an EventDriver. The parser cuts
 * the script at semicolons and hands each trimmed step to parse_step, which appends one event, or
 * one per character for text; the first bad step discards the whole result. Playback takes the
 * finished list in order, so nothing reaches the window while the script may still prove
 * malformed.
 */
#include "gui/widgets/event_script.h"

#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace qorgui {

namespace {

struct KeyName {
    const char* name;
    int key;
    const char* text;
};

// The blank needs a name because parse_step trims the argument of a key step.
const KeyName kKeyNames[] = {
    {"Enter", FL_Enter, "\r"},
    {"Return", FL_Enter, "\r"},
    {"KP_Enter", FL_KP_Enter, "\r"},
    {"Tab", FL_Tab, "\t"},
    {"Escape", FL_Escape, "\x1b"},
    {"BackSpace", FL_BackSpace, "\b"},
    {"Delete", FL_Delete, "\x7f"},
    {"Home", FL_Home, ""},
    {"End", FL_End, ""},
    {"Left", FL_Left, ""},
    {"Up", FL_Up, ""},
    {"Right", FL_Right, ""},
    {"Down", FL_Down, ""},
    {"Page_Up", FL_Page_Up, ""},
    {"Page_Down", FL_Page_Down, ""},
    {"space", ' ', " "},
};

// A whole decimal number within [min, max].
bool read_number(const std::string& text, long min, long max, int& out)
{
    // strtol reads an empty string as 0 with nothing left over, which could pass the test below.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

// The key of one character: an upper-case letter is its lower-case key with Shift.
ScriptEvent character_key(char32_t c)
{
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Key;
    qorhtml::appendUtf8(e.text, c);
    // 'A' gives key 'a' with FL_SHIFT and keeps the text "A"; letters outside ASCII get no Shift.
    if (c >= 'A' && c <= 'Z') {
        e.key = static_cast<int>(c - 'A' + 'a');
        e.state = FL_SHIFT;
    } else {
        e.key = static_cast<int>(c);
    }
    return e;
}

// Tries the table, then F1 to F12, the keypad digits and last a single character. So "F" alone is
// the letter with Shift, while "F13" fails the range, is longer than one character and is refused.
std::optional<ScriptEvent> named_key(const std::string& name)
{
    for (const KeyName& k : kKeyNames)
        if (name == k.name) {
            ScriptEvent e;
            e.kind = ScriptEvent::Kind::Key;
            e.key = k.key;
            e.text = k.text;
            return e;
        }
    int n = 0;
    if (name.size() >= 2 && name[0] == 'F' && read_number(name.substr(1), 1, 12, n)) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Key;
        e.key = FL_F + n;
        return e;
    }
    if (name.size() == 4 && name.compare(0, 3, "KP_") == 0 && name[3] >= '0' && name[3] <= '9') {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Key;
        // Keypad keys are FL_KP plus the ASCII character: KP_7 is FL_KP + '7' with the text "7".
        e.key = FL_KP + name[3];
        e.text = name.substr(3);
        return e;
    }
    // Encoding the result again must give the same bytes, which refuses a name that decoding
    // altered.
    const std::u32string chars = qorhtml::utf8ToUcs4(name);
    if (chars.size() == 1 && qorhtml::ucs4ToUtf8(chars) == name)
        return character_key(chars[0]);
    return std::nullopt;
}

// One step into `events`; false for a malformed one.
bool parse_step(const std::string& step, std::vector<ScriptEvent>& events)
{
    // Only a space ends the verb; a step without one is all verb and has no arguments.
    const size_t blank = step.find(' ');
    const std::string verb = step.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    if (verb == "press" || verb == "drag" || verb == "release") {
        const std::string args = qorhtml::trim(rest);
        const size_t space = args.find(' ');
        ScriptEvent e;
        e.kind = verb == "press"  ? ScriptEvent::Kind::Press
                 : verb == "drag" ? ScriptEvent::Kind::Drag
                                  : ScriptEvent::Kind::Release;
        if (space == std::string::npos ||
            !read_number(args.substr(0, space), -kMaxScriptCoordinate, kMaxScriptCoordinate, e.x) ||
            !read_number(qorhtml::trim(args.substr(space + 1)), -kMaxScriptCoordinate, kMaxScriptCoordinate,
                         e.y))
            return false;
        events.push_back(e);
        return true;
    }
    if (verb == "key") {
        const std::optional<ScriptEvent> e = named_key(qorhtml::trim(rest));
        if (!e)
            return false;
        events.push_back(*e);
        return true;
    }
    if (verb == "text") {
        // Just the one space after the verb is gone, so further spaces before the text are typed.
        if (rest.empty())
            return false;
        const std::u32string chars = qorhtml::utf8ToUcs4(rest);
        if (qorhtml::ucs4ToUtf8(chars) != rest)
            return false;
        for (char32_t c : chars)
            events.push_back(character_key(c));
        return true;
    }
    if (verb == "wait") {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Wait;
        if (!read_number(qorhtml::trim(rest), 0, kMaxScriptWaitMs, e.ms))
            return false;
        events.push_back(e);
        return true;
    }
    return false;
}

// The toolkit's loop for about `ms` of real time.
void run_loop(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Fl::wait can return early when an event arrives, so the deadline, not the number of passes,
    // ends the loop.
    do {
        Fl::wait(0.005);
    } while (std::chrono::steady_clock::now() < deadline);
}

} // namespace

std::optional<std::vector<ScriptEvent>> parse_event_script(const std::string& script, std::string& error)
{
    std::vector<ScriptEvent> events;
    size_t start = 0;
    // The last step sets start to size + 1, which ends the loop. An empty script or a closing ';'
    // gives an empty step, so an empty script yields an empty list, not an error.
    while (start <= script.size()) {
        size_t end = script.find(';', start);
        if (end == std::string::npos)
            end = script.size();
        // a text step keeps its inner blanks; the blanks around a step go
        std::string step = script.substr(start, end - start);
        const size_t first = step.find_first_not_of(" \t\r\n");
        const size_t last = step.find_last_not_of(" \t\r\n");
        step = first == std::string::npos ? std::string() : step.substr(first, last - first + 1);
        if (!step.empty() && !parse_step(step, events)) {
            error = "bad event \"" + step + "\"";
            return std::nullopt;
        }
        start = end + 1;
    }
    return events;
}

void play_event_script(const std::vector<ScriptEvent>& events, EventDriver& driver, ManualClock* clock)
{
    for (const ScriptEvent& e : events) {
        switch (e.kind) {
        case ScriptEvent::Kind::Press:
            driver.press(e.x, e.y);
            break;
        case ScriptEvent::Kind::Drag:
            driver.drag(e.x, e.y);
            break;
        case ScriptEvent::Kind::Release:
            driver.release(e.x, e.y);
            break;
        case ScriptEvent::Kind::Key:
            driver.key_down(e.key, e.text, e.state);
            driver.key_up(e.key, e.text, e.state);
            break;
        case ScriptEvent::Kind::Wait:
            for (int done = 0; done < e.ms;) {
                // A wait of 25 ms runs as 10, 10 and 5; the clock moves before each slice of the
                // loop, so that slice runs at the new time.
                const int step = std::min(10, e.ms - done);
                if (clock)
                    clock->advance(step);
                run_loop(step);
                done += step;
            }
            break;
        }
        Fl::check();
    }
}

} // namespace qorgui
