/*
 * Stands in for the media platform in tests: players play nothing and only log their calls. A
 * FakeMedia hands its call list and its ended flag to each player it makes, so calls of audio and
 * video players land in one list in the order made. Both pointers are shared, so a player may
 * outlive the FakeMedia that made it.
 */
#include "fake_media.h"

namespace qortest {

namespace {

// Drops the folder, so the log does not depend on where a test keeps its files: "/tmp/x/a.wav"
// gives "a.wav", and a path without a slash stays whole.
std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What both kinds of player share: the call list and the playing state.
class PlayerState {
public:
    PlayerState(std::shared_ptr<FakeMediaState> media, std::shared_ptr<bool> ended, const char* kind)
        : media_(std::move(media)), ended_(std::move(ended)), kind_(kind)
    {
    }
    void record(const std::string& call) { media_->calls.push_back(kind_ + (" " + call)); }
    bool start(const std::string& call)
    {
        record(call);
        // Read at every start, so a test can switch it between plays. A refused play is still
        // logged and also ends an earlier one.
        started_ = !media_->refuse;
        return started_;
    }
    void stop()
    {
        record("stop");
        started_ = false;
    }
    // One flag serves all players, so end_all() needs no list of them.
    bool playing() const { return started_ && !*ended_; }

private:
    std::shared_ptr<FakeMediaState> media_;
    std::shared_ptr<bool> ended_;
    std::string kind_;
    bool started_ = false;
};

class FakeAudio : public qorgui::AudioPlayer {
public:
    explicit FakeAudio(PlayerState state) : s_(std::move(state)) {}
    bool play(const std::string& path, bool loop) override
    {
        return s_.start("play " + base_name(path) + " loop=" + std::to_string(loop));
    }
    void stop() override { s_.stop(); }
    // Pausing is only logged: a paused player still counts as playing.
    void pause() override { s_.record("pause"); }
    void resume() override { s_.record("resume"); }
    bool stopped() override { return !s_.playing(); }
    bool is_playing() const override { return s_.playing(); }

private:
    PlayerState s_;
};

class FakeVideo : public qorgui::VideoPlayer {
public:
    explicit FakeVideo(PlayerState state) : s_(std::move(state)) {}
    bool play(const std::string& path, int x, int y, int w, int h, bool loop) override
    {
        return s_.start("play " + base_name(path) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(w) + "x" + std::to_string(h) + " loop=" + std::to_string(loop));
    }
    void stop() override { s_.stop(); }
    void pause() override { s_.record("pause"); }
    void resume() override { s_.record("resume"); }
    bool stopped() override { return !s_.playing(); }
    bool is_playing() const override { return s_.playing(); }
    bool mute(bool on) override
    {
        s_.record("mute " + std::to_string(on));
        muted_ = on;
        return true;
    }
    bool muted() const override { return muted_; }

private:
    PlayerState s_;
    bool muted_ = false;
};

} // namespace

// previous_ is declared last, so the shared state exists before this object is installed.
FakeMedia::FakeMedia(bool players) : players(players), previous_(qorgui::install_media(this)) {}

FakeMedia::~FakeMedia()
{
    // Nested fakes must go in reverse order of construction, or a destroyed one would be installed
    // again.
    qorgui::install_media(previous_);
}

std::unique_ptr<qorgui::AudioPlayer> FakeMedia::create_audio_player()
{
    if (!players)
        return nullptr;
    return std::make_unique<FakeAudio>(PlayerState(state, ended_, "audio"));
}

std::unique_ptr<qorgui::VideoPlayer> FakeMedia::create_video_player()
{
    if (!players)
        return nullptr;
    return std::make_unique<FakeVideo>(PlayerState(state, ended_, "video"));
}

void FakeMedia::set_volume(int volume)
{
    // Logged without a kind, as the volume belongs to no single player.
    state->calls.push_back("volume " + std::to_string(volume));
    volume_ = volume;
}

void FakeMedia::end_all()
{
    *ended_ = true;
}

} // namespace qortest
