#include "gui/media_player.h"

namespace qorgui {

namespace {

// No player exists on this platform: every medium fails at creation, so a page's media-end
// elements fire right after it is built.
class NoMedia : public MediaPlatform {
public:
    std::unique_ptr<AudioPlayer> create_audio_player() override { return nullptr; }
    std::unique_ptr<VideoPlayer> create_video_player() override { return nullptr; }
    void probe() override {}
    bool audio_available() const override { return false; }
    bool video_available() const override { return false; }
    int volume() const override { return 0; }
    void set_volume(int) override {}
};

MediaPlatform* installed = nullptr;

} // namespace

MediaPlatform& platform_media()
{
    static NoMedia media;
    return media;
}

MediaPlatform& current_media()
{
    return installed ? *installed : platform_media();
}

MediaPlatform* install_media(MediaPlatform* media)
{
    MediaPlatform* previous = installed;
    installed = media;
    return previous;
}

} // namespace qorgui
