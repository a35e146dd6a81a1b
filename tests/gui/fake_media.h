#pragma once

#include "gui/media_player.h"

#include <memory>
#include <string>
#include <vector>

// Media for tests: players that record every call in one list ("audio play a.wav loop=0", "video
// mute 1", ...) and play until told that their medium ended. Construction installs the media,
// destruction puts the previous ones back.
namespace qortest {

struct FakeMediaState {
    std::vector<std::string> calls;
    bool refuse = false; // players answer play with false and play nothing
};

class FakeMedia : public qorgui::MediaPlatform {
public:
    // `players`: whether the factories make players (false: the platform has none, though it
    // reports media as available).
    explicit FakeMedia(bool players = true);
    ~FakeMedia() override;
    FakeMedia(const FakeMedia&) = delete;
    FakeMedia& operator=(const FakeMedia&) = delete;

    std::unique_ptr<qorgui::AudioPlayer> create_audio_player() override;
    std::unique_ptr<qorgui::VideoPlayer> create_video_player() override;
    void probe() override { ++probes; }
    bool audio_available() const override { return available; }
    bool video_available() const override { return available; }
    int volume() const override { return volume_; }
    void set_volume(int volume) override;

    // Every player made so far ends its medium (is_playing answers false from now on).
    void end_all();

    std::shared_ptr<FakeMediaState> state = std::make_shared<FakeMediaState>();
    bool players;
    bool available = true;
    int probes = 0;
    int volume_ = 95;

private:
    std::shared_ptr<bool> ended_ = std::make_shared<bool>(false);
    qorgui::MediaPlatform* previous_;
};

} // namespace qortest
