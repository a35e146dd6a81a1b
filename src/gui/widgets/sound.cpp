#include "gui/widgets/sound.h"

#include "common/base/log.h"
#include "gui/widgets/sound_sink.h"

#include <FL/Enumerations.H>

#include <memory>
#include <new>

#include <sys/stat.h>

namespace qorgui {

namespace {

constexpr int kErrorHz = 880, kErrorMs = 100;
constexpr int kClickHz = 1245, kClickMs = 50;

// What a sound thread owns: the name, and the sink in force when it started.
struct PlayJob {
    SoundSink* sink;
    std::string file;
};

void play_thread(void* data)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGui);
    std::unique_ptr<PlayJob> job(static_cast<PlayJob*>(data));
    job->sink->play_file(job->file);
}

} // namespace

void error_beep(bool error)
{
    if (error)
        sound_sink().tone(kErrorHz, kErrorMs);
    else
        sound_sink().tone(kClickHz, kClickMs);
}

bool touch_beep(int event)
{
    if (event != FL_PUSH && event != FL_RELEASE)
        return false;
    error_beep(false);
    return true;
}

void play_sound_async(const std::string& file)
{
    struct stat st;
    if (stat(file.c_str(), &st) != 0)
        return;
    SoundSink& sink = sound_sink();
    auto* job = new (std::nothrow) PlayJob{&sink, file};
    if (!job)
        return;
    // a thread that cannot start plays nothing; the name stays ours to free
    if (sink.start_thread(play_thread, job) != 0)
        delete job;
}

} // namespace qorgui
