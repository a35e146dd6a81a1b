#pragma once

#include <memory>
#include <string>

namespace qorgui {

// An audio player of the platform: one medium at a time, played from a file.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Starts playing the file (from its start, again and again with `loop`); false when it cannot.
    virtual bool play(const std::string& path, bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // True when nothing plays (never started, stopped, or at its end).
    virtual bool stopped() = 0;
    virtual bool is_playing() const = 0;
};

// A video player of the platform, showing its picture in a rectangle of the screen.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual bool play(const std::string& path, int x, int y, int w, int h, bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool stopped() = 0;
    virtual bool is_playing() const = 0;
    // Switches the sound off (true) or on; false when the player cannot.
    virtual bool mute(bool on) = 0;
    virtual bool muted() const = 0;
};

// What the platform offers for media: player factories (none when it has no player), a probe that
// prepares the back end before its availability is read, and the global audio volume (0 to 100).
class MediaPlatform {
public:
    virtual ~MediaPlatform() = default;
    virtual std::unique_ptr<AudioPlayer> create_audio_player() = 0;
    virtual std::unique_ptr<VideoPlayer> create_video_player() = 0;
    virtual void probe() = 0;
    virtual bool audio_available() const = 0;
    virtual bool video_available() const = 0;
    virtual int volume() const = 0;
    virtual void set_volume(int volume) = 0;
};

// This platform's media: no audio and no video player; the volume is 0 and setting it does nothing.
MediaPlatform& platform_media();
// The media in force: the platform's unless a test or tool installed others.
MediaPlatform& current_media();
// Installs media (null: the platform's again) and returns the ones it replaces. Toolkit thread only.
MediaPlatform* install_media(MediaPlatform* media);

} // namespace qorgui
