// The sounds of the widget layer without a display (ctest label threads, run under TSan too):
// the tones through a recording sink, the play thread of sound files, and the system sink's
// player started with a stand-in `aplay` first on PATH that records what it was given.
#include "gui/widgets/sound.h"
#include "gui/widgets/sound_sink.h"

#include "common/base/log.h"
#include "support/test_support.h"

#include <FL/Enumerations.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qortest::TempDir;

constexpr auto kDeadline = std::chrono::seconds(30);

// Records what it is asked to sound; counts (and may refuse) the threads of sound files.
class Recorder : public qorgui::SoundSink {
public:
    void tone(int hz, int ms) override { tones.push_back(std::to_string(hz) + "/" + std::to_string(ms)); }
    void play_file(const std::string& file) override
    {
        // the thread logs on the GUI channel while it plays
        const int channel = qorhtml::dbgLogChannel();
        std::lock_guard<std::mutex> lock(mutex_);
        files_.push_back(file + "@" + std::to_string(channel));
        changed_.notify_all();
    }
    int start_thread(void (*fn)(void*), void* arg) override
    {
        ++starts;
        return refuse ? EAGAIN : SoundSink::start_thread(fn, arg);
    }
    // The files played so far, once `n` have been (empty after the deadline).
    std::vector<std::string> played(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, kDeadline, [&] { return files_.size() >= n; }))
            return {};
        std::vector<std::string> files = files_;
        std::sort(files.begin(), files.end());
        return files;
    }
    size_t played_now()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_.size();
    }

    std::vector<std::string> tones; // toolkit thread only
    int starts = 0;                 // toolkit thread only
    bool refuse = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> files_;
};

// Installs a sink for the life of the object.
class Installed {
public:
    explicit Installed(qorgui::SoundSink* sink) : previous_(qorgui::install_sound_sink(sink)) {}
    ~Installed() { qorgui::install_sound_sink(previous_); }

private:
    qorgui::SoundSink* previous_;
};

TEST(SoundTest, ErrorAndClickTones)
{
    Recorder recorder;
    Installed installed(&recorder);
    qorgui::error_beep(true);
    qorgui::error_beep(false);
    EXPECT_EQ(recorder.tones, (std::vector<std::string>{"880/100", "1245/50"}));
    EXPECT_EQ(recorder.starts, 0);
}

TEST(SoundTest, TouchBeepOnlyForPushAndRelease)
{
    Recorder recorder;
    Installed installed(&recorder);
    struct Case {
        int event;
        bool sounds;
    } cases[] = {
        {FL_PUSH, true},      {FL_RELEASE, true},     {0, false},
        {FL_DRAG, false},     {FL_KEYDOWN, false},    {FL_KEYUP, false},
        {FL_SHORTCUT, false}, {FL_MOVE, false},       {FL_FOCUS, false},
        {FL_ENTER, false},    {FL_MOUSEWHEEL, false}, {-1, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        recorder.tones.clear();
        EXPECT_EQ(qorgui::touch_beep(cases[i].event), cases[i].sounds) << "case " << i;
        EXPECT_EQ(recorder.tones,
                  cases[i].sounds ? std::vector<std::string>{"1245/50"} : std::vector<std::string>{})
            << "case " << i;
    }
}

TEST(SoundTest, MissingFileStartsNoThread)
{
    Recorder recorder;
    Installed installed(&recorder);
    TempDir dir;
    for (const std::string& name : {std::string(), dir.path() + "/missing.wav", std::string("no such file"),
                                    dir.path() + "/missing/sub.wav"})
        qorgui::play_sound_async(name);
    EXPECT_EQ(recorder.starts, 0);
    const std::string file = dir.write("ding.wav", "RIFF");
    qorgui::play_sound_async(file);
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.played(1), std::vector<std::string>{file + "@0"});
}

TEST(SoundTest, ThreadThatCannotStartPlaysNothing)
{
    // the name is freed (LeakSanitizer) and nothing plays
    Recorder recorder;
    recorder.refuse = true;
    Installed installed(&recorder);
    TempDir dir;
    qorgui::play_sound_async(dir.write("ding.wav", "RIFF"));
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.played_now(), 0u);
}

TEST(SoundTest, SoundsPlayAtTheSameTimeEachOnItsThread)
{
    Recorder recorder;
    Installed installed(&recorder);
    TempDir dir;
    const int saved_channel = qorhtml::dbgLogChannel();
    std::vector<std::string> want;
    for (int i = 0; i < 16; ++i) {
        const std::string file = dir.write("s" + std::to_string(10 + i) + ".wav", "RIFF");
        want.push_back(file + "@0");
        qorgui::play_sound_async(file);
    }
    EXPECT_EQ(recorder.played(want.size()), want);
    EXPECT_EQ(recorder.starts, 16);
    EXPECT_EQ(qorhtml::dbgLogChannel(), saved_channel);
}

// The system sink, counting the files whose player has ended.
class CountingSystemSink : public qorgui::SystemSoundSink {
public:
    void play_file(const std::string& file) override
    {
        SystemSoundSink::play_file(file);
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        changed_.notify_all();
    }
    bool wait_done(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return done_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int done_ = 0;
};

// Sets (or with a null value removes) an environment variable for the life of the object; no
// thread of the test runs when it is set or put back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Changes the working directory for the life of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir)
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            old_ = buffer;
        ok_ = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd()
    {
        if (!old_.empty() && chdir(old_.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << old_;
    }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_nul(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\0') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// A stand-in for the ALSA player: writes its arguments (NUL-separated), where its standard input
// comes from, and whether it inherited the descriptor $QOR_FAKE_FD, into files of its own.
const char kFakePlayer[] = "#!/bin/sh\n"
                           "out=\"$QOR_FAKE_APLAY_OUT/$$\"\n"
                           "printf '%s\\0' \"$@\" > \"$out.part\"\n"
                           "readlink /proc/$$/fd/0 >> \"$out.part\"\n"
                           "if [ -e /proc/$$/fd/$QOR_FAKE_FD ]; then echo inherited; else echo closed; fi "
                           ">> \"$out.part\"\n"
                           "mv \"$out.part\" \"$out.args\"\n";

TEST(SystemSoundSinkTest, PlayerGetsTheNameAsOneArgumentAfterTheOptions)
{
    TempDir bin, out, sounds;
    const std::string player = bin.write("aplay", kFakePlayer);
    ASSERT_EQ(chmod(player.c_str(), 0755), 0);
    // names a shell would split, expand or run, and names that look like options
    const std::vector<std::string> names = {
        "a b.wav",
        "it's \"quoted\".wav",
        "semi;touch injected",
        "-D null",
        "--help",
        "$(touch injected)",
        "`touch injected`",
        "line\nbreak.wav",
        "*",
        "|touch injected",
        "> injected",
        "-",
        "--",
        "ding.wav",
    };
    for (const std::string& name : names)
        sounds.write(name, "RIFF");
    const int fd = open("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE(fd, 3);
    ASSERT_LT(fd, 10); // the shell keeps its script on a descriptor of 10 or more
    {
        ScopedEnv path("PATH", bin.path() + ":" + std::getenv("PATH"));
        ScopedEnv where("QOR_FAKE_APLAY_OUT", out.path());
        ScopedEnv inherited("QOR_FAKE_FD", std::to_string(fd));
        ScopedCwd cwd(sounds.path());
        ASSERT_TRUE(cwd.ok());
        CountingSystemSink sink;
        Installed installed(&sink);
        for (const std::string& name : names)
            qorgui::play_sound_async(name);
        ASSERT_TRUE(sink.wait_done(static_cast<int>(names.size())));
    }
    close(fd);

    std::vector<std::vector<std::string>> got;
    for (const std::string& file : list_dir(out.path())) {
        ASSERT_EQ(file.substr(file.size() - 5), ".args") << file;
        const std::string text = qortest::readFile(out.path() + "/" + file);
        const size_t args_end = text.rfind('\0');
        ASSERT_NE(args_end, std::string::npos);
        EXPECT_EQ(text.substr(args_end + 1), "/dev/null\nclosed\n");
        got.push_back(split_nul(text.substr(0, args_end + 1)));
    }
    std::vector<std::vector<std::string>> want;
    for (const std::string& name : names)
        want.push_back({"-q", "--", name});
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // nothing ran but the player: the folder holds the sounds alone
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(list_dir(sounds.path()), sorted);
}

TEST(SystemSoundSinkTest, WithoutAPlayerNothingPlays)
{
    TempDir bin, sounds;
    const std::string file = sounds.write("ding.wav", "RIFF");
    {
        // a PATH with no player on it
        ScopedEnv path("PATH", bin.path());
        CountingSystemSink sink;
        Installed installed(&sink);
        qorgui::play_sound_async(file);
        EXPECT_TRUE(sink.wait_done(1));
    }
    EXPECT_EQ(list_dir(sounds.path()), std::vector<std::string>{"ding.wav"});
}

// The system sink with the wait recorded instead of slept.
class WaitRecorder : public qorgui::SystemSoundSink {
public:
    std::vector<int> waits;

protected:
    void wait(int ms) override { waits.push_back(ms); }
};

TEST(SystemSoundSinkTest, ToneWithoutADisplayIsSilentAndKeepsItsTime)
{
    // no X display to ring: the program goes on (the toolkit's own beep would end it)
    ScopedEnv display("DISPLAY", nullptr);
    WaitRecorder sink;
    sink.tone(880, 100);
    sink.tone(1245, 50);
    sink.tone(440, -5);
    EXPECT_EQ(sink.waits, (std::vector<int>{100, 50, 0}));
}

} // namespace
