#pragma once

#include "gui/htmlwidget.h"
#include "gui/media_player.h"

#include <FL/Fl_Widget.H>

#include <memory>
#include <string>

namespace qorgui {

// An audio element: hands its file to the platform's audio player, follows it with a timer and
// runs the page's "audioend" element when playback ends. Made only with a player.
class HtmlWidget::HtmlAudio : public qorhtml::HtmlCore::Audio {
public:
    // Asks the media in force for a player; with one, the first poll is 0.5 s away.
    HtmlAudio(HtmlWidget* widget, const std::string& path);
    // The poll goes with the element.
    ~HtmlAudio() override;
    HtmlAudio(const HtmlAudio&) = delete;
    HtmlAudio& operator=(const HtmlAudio&) = delete;

    virtual bool no_player() const { return !player; }
    // Plays when playback is requested.
    virtual void start();
    virtual void play();
    virtual void pause();
    virtual void rewind();
    // The timer: every 0.1 s while the player plays; then the "audioend" action, once.
    static void poll(void* data);

    std::string name;
    std::string path;
    std::unique_ptr<AudioPlayer> player;
    HtmlWidget* widget;
    bool playing = false; // requested; pausing leaves it set
    bool loop = false;
};

// A video element: a child widget of the dialog that hands its file and rectangle to the platform's
// video player at every drawing while playback is requested, and paints the background colour
// otherwise. Its operations (but handle and poll) act only while it is visible with all its parents.
class HtmlWidget::HtmlVideo : public Fl_Widget, public qorhtml::HtmlCore::Video {
public:
    HtmlVideo(HtmlWidget* widget, const std::string& path);
    ~HtmlVideo() override;
    HtmlVideo(const HtmlVideo&) = delete;
    HtmlVideo& operator=(const HtmlVideo&) = delete;

    // The toolkit's drawing is the engine's start.
    void draw() override { start(); }
    // Hiding pauses, showing resumes.
    int handle(int event) override;

    virtual bool no_player() const { return !player; }
    // The content box; the zoom is not used.
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    void start() override;
    virtual void play();
    virtual void pause();
    virtual void rewind();
    virtual void togglesound();
    // The timer: every 0.1 s while the player plays; then the "videoend" action, once.
    static void poll(void* data);

    std::string name;
    std::string path;
    std::unique_ptr<VideoPlayer> player;
    HtmlWidget* widget;
    bool playing = false;
    bool loop = false;
    bool muted = false;
};

// The source of a media element as the dialog opens it: "file://" loses exactly its seven
// characters, the rest goes through the dialog's reference rules (empty when refused).
std::string media_source(HtmlWidget& dialog, const std::string& src);

// An attribute that switches something on: present with any value but "false".
bool attribute_on(const HtmlWidget::Attributes& attributes, const char* name);

} // namespace qorgui
