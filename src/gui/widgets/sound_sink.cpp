#include "gui/widgets/sound_sink.h"

#include "common/base/timespec.h"

#include <FL/x.H>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorgui {

namespace {

std::atomic<SoundSink*> installed{nullptr};

// The bell's pitch and duration are 16-bit signed values of the protocol; a value out of range
// would be an X error, which ends a program on a connection of its own.
int bell_value(int v)
{
    return std::clamp(v, 0, 32767);
}

// Sets the bell's pitch and duration; the server keeps them for every client until changed.
void set_bell(Display* display, int pitch, int duration)
{
    XKeyboardControl bell;
    bell.bell_pitch = pitch;
    bell.bell_duration = duration;
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &bell);
}

} // namespace

int SoundSink::start_thread(void (*fn)(void*), void* arg)
{
    return create_detached_thread(fn, arg);
}

void SystemSoundSink::tone(int hz, int ms)
{
    ms = std::max(ms, 0);
    // the toolkit's connection when it has one; a program without one gets its own for the ring
    // (the toolkit's own beep would end such a program when no display can be opened)
    Display* display = fl_display;
    Display* own = nullptr;
    if (!display)
        display = own = XOpenDisplay(nullptr);
    if (!display) {
        wait(ms);
        return;
    }
    XKeyboardState saved;
    XGetKeyboardControl(display, &saved);
    set_bell(display, bell_value(hz), bell_value(ms));
    XBell(display, 0);
    XSync(display, False);
    wait(ms);
    // other clients' bells sound as before
    set_bell(display, saved.bell_pitch, saved.bell_duration);
    XSync(display, False);
    if (own)
        XCloseDisplay(own);
}

void SystemSoundSink::wait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemSoundSink::play_file(const std::string& file)
{
    // an argument vector, no shell: the name is only ever a name, and "--" ends the options
    // before it, so that a name starting with "-" is not read as one
    char* argv[] = {const_cast<char*>(kPlayer), const_cast<char*>("-q"), const_cast<char*>("--"),
                    const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // the player reads no terminal input and inherits no descriptor of the program but the
    // standard output and error
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, kPlayer, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // without the player nothing plays
    if (rc != 0)
        return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

SoundSink& sound_sink()
{
    static SystemSoundSink system_sink;
    SoundSink* sink = installed.load();
    return sink ? *sink : system_sink;
}

SoundSink* install_sound_sink(SoundSink* sink)
{
    return installed.exchange(sink);
}

} // namespace qorgui
