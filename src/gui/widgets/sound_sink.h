#pragma once

#include <string>

namespace qorgui {

// Where the widget layer's sounds go. The system sink rings the X bell and plays files with the
// ALSA player; tests install a recorder instead. Tones come from the toolkit thread; files are
// played on threads of their own, each holding the sink that was installed when it started (a
// sink must outlive the sounds it starts).
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Sounds hz for ms milliseconds and returns when the tone has ended.
    virtual void tone(int hz, int ms) = 0;
    // Plays a sound file to its end; nothing (no substitute sound) when it cannot be played.
    virtual void play_file(const std::string& file) = 0;
    // Starts fn(arg) on a detached thread; 0, or an error number when no thread could start (the
    // caller keeps arg then).
    virtual int start_thread(void (*fn)(void*), void* arg);
};

// The platform's sounds: a tone is the X bell set to that pitch and duration for one ring (the
// previous bell settings are put back after it), then a wait of the duration; a file is played by
// the program `aplay -q -- FILE` (found on PATH, its standard input from /dev/null), waited for.
// Without an X display the tone is silent, without the player the file is.
class SystemSoundSink : public SoundSink {
public:
    void tone(int hz, int ms) override;
    void play_file(const std::string& file) override;

    // The player program, looked up on PATH.
    static constexpr const char* kPlayer = "aplay";

protected:
    // Waits while the tone sounds (a sleep; tests look at the bell meanwhile instead).
    virtual void wait(int ms);
};

// The sink in force: the one installed, else the system's.
SoundSink& sound_sink();
// Installs a sink (null: the system's again) and returns the one it replaces. Toolkit thread.
SoundSink* install_sound_sink(SoundSink* sink);

} // namespace qorgui
