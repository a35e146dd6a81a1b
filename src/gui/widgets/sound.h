#pragma once

#include <string>

namespace qorgui {

// The error tone (880 Hz for 100 ms) or the click tone (1245 Hz for 50 ms); returns when it ends.
void error_beep(bool error);

// The click tone of a touch, for the event number of the action being run: only a pointer press
// (1) or release (2) sounds it, so that keys and timers stay silent. True when it sounded.
bool touch_beep(int event);

// Starts playing a sound file and returns at once: a file that does not exist plays nothing and
// starts no thread; the file plays on a detached thread of its own (several may play at once).
void play_sound_async(const std::string& file);

} // namespace qorgui
