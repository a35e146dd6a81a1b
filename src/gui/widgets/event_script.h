#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qorgui {

class EventDriver;
class ManualClock;

// One step of an event script: a pointer event at window coordinates, a key (pressed and released,
// with its text and modifier state), or a wait.
struct ScriptEvent {
    enum class Kind { Press, Drag, Release, Key, Wait };
    Kind kind = Kind::Wait;
    int x = 0, y = 0; // Press, Drag, Release
    int key = 0;      // Key: the toolkit key symbol
    std::string text; // Key: the text it types
    int state = 0;    // Key: modifier bits
    int ms = 0;       // Wait
};

// The longest wait of one step, and the widest coordinate, a script may ask for.
constexpr int kMaxScriptWaitMs = 60000;
constexpr int kMaxScriptCoordinate = 100000;

// Parses "press X Y; drag X Y; release X Y; key NAME; text STRING; wait MS" (steps separated by
// ';', blanks around them ignored, empty steps skipped). NAME is a key name (Enter, Tab, Escape,
// BackSpace, Delete, Home, End, Left, Up, Right, Down, Page_Up, Page_Down, space, F1-F12, KP_0-KP_9,
// KP_Enter) or a single character; an upper-case letter is its key with Shift. STRING is typed
// character by character (it cannot hold ';'). Nothing, with `error` set, for a malformed script.
std::optional<std::vector<ScriptEvent>> parse_event_script(const std::string& script, std::string& error);

// Plays the steps through the driver, letting the toolkit's loop run after each one. A wait runs the
// loop for about that long and, when a clock is given, moves it on by exactly that much (in steps of
// at most 10 ms), so that the widgets' timers run as they would have.
void play_event_script(const std::vector<ScriptEvent>& events, EventDriver& driver, ManualClock* clock);

} // namespace qorgui
