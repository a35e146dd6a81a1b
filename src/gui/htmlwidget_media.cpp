// Audio and video elements: thin adapters over the platform's players (none on this platform), the
// dialog's media factories and availability, and the media operations of its "call" commands.
#include "gui/htmlwidget_media.h"

#include "gui/attribute_texts.h"
#include "gui/htmlwidget_elements.h"
#include "gui/widgets/timer.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <sys/stat.h>

namespace qorgui {

namespace {

constexpr double kFirstPoll = 0.5;
constexpr double kPollPeriod = 0.1;
constexpr char kFilePrefix[] = "file://";
// The toolkit's background colour index.
constexpr Fl_Color kIdleFill = 49;

bool file_exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Takes a name map's entries off an element that goes away, so that no name leads to it.
template <typename Map, typename Element> void forget(Map& names, const Element* element)
{
    for (auto it = names.begin(); it != names.end();)
        it = it->second == element ? names.erase(it) : std::next(it);
}

// The page's end element runs as a timer's action (no event: no touch beep, no activity). The
// action may replace the dialog and so delete the element that polled: nothing of it is touched
// afterwards.
void run_end_action(HtmlWidget* dialog, HtmlWidget::HtmlSpecialInput& end)
{
    if (!end.active)
        return;
    Fl::e_number = 0;
    dialog->do_command(&end);
}

// One turn of a media element's poll: again in 0.1 s while its player plays; else polling stops and
// the page's end element of its kind runs (a player that refused to start ends here too).
template <class Element> void poll_media(Element* element, HtmlWidget::HtmlSpecialInput HtmlWidget::*end)
{
    if (!element->player)
        return;
    if (element->player->is_playing()) {
        add_timeout(kPollPeriod, Element::poll, element);
        return;
    }
    run_end_action(element->widget, element->widget->*end);
}

// The steps both media factories share: the source resolved (none when refused), a medium that
// cannot be played (missing file, no player) setting the dialog's ended flag of its kind, then the
// element's name, "autoplay" and "loop".
template <class Element>
std::unique_ptr<Element> make_media(HtmlWidget& dialog, const std::string& src,
                                    const HtmlWidget::Attributes& attributes, bool& ended)
{
    const std::string path = media_source(dialog, src);
    if (path.empty())
        return nullptr;
    if (!file_exists(path)) {
        ended = true;
        return nullptr;
    }
    std::unique_ptr<Element> element(new Element(&dialog, path));
    if (element->no_player()) {
        ended = true;
        return nullptr;
    }
    element->name = get_attribute(attributes, "name", "");
    element->playing = attribute_on(attributes, "autoplay");
    element->loop = attribute_on(attributes, "loop");
    return element;
}

} // namespace

std::string media_source(HtmlWidget& dialog, const std::string& src)
{
    const size_t prefix = sizeof(kFilePrefix) - 1;
    const bool file_url = src.compare(0, prefix, kFilePrefix) == 0;
    return dialog.resolve_path(file_url ? src.substr(prefix) : src);
}

bool attribute_on(const HtmlWidget::Attributes& attributes, const char* name)
{
    return get_attribute(attributes, name, "false") != "false";
}

HtmlWidget::HtmlAudio::HtmlAudio(HtmlWidget* widget, const std::string& path)
    : path(path), player(current_media().create_audio_player()), widget(widget)
{
    src = path;
    if (player)
        add_timeout(kFirstPoll, poll, this);
}

HtmlWidget::HtmlAudio::~HtmlAudio()
{
    remove_timeout(poll, this);
}

void HtmlWidget::HtmlAudio::start()
{
    if (playing && player)
        player->play(path, loop);
}

void HtmlWidget::HtmlAudio::play()
{
    if (!player)
        return;
    if (playing) {
        player->resume();
        return;
    }
    playing = true;
    start();
}

void HtmlWidget::HtmlAudio::pause()
{
    if (player && playing)
        player->pause();
}

void HtmlWidget::HtmlAudio::rewind()
{
    if (player && playing && !player->stopped()) {
        player->stop();
        player->play(path, loop);
    }
}

void HtmlWidget::HtmlAudio::poll(void* data)
{
    poll_media(static_cast<HtmlAudio*>(data), &HtmlWidget::audioend_input);
}

HtmlWidget::HtmlVideo::HtmlVideo(HtmlWidget* widget, const std::string& path)
    : Fl_Widget(0, 0, 0, 0), path(path), player(current_media().create_video_player()), widget(widget)
{
    if (player)
        add_timeout(kFirstPoll, poll, this);
}

HtmlWidget::HtmlVideo::~HtmlVideo()
{
    remove_timeout(poll, this);
}

int HtmlWidget::HtmlVideo::handle(int event)
{
    if (player && playing) {
        if (event == FL_HIDE)
            player->pause();
        else if (event == FL_SHOW)
            player->resume();
    }
    return Fl_Widget::handle(event);
}

void HtmlWidget::HtmlVideo::set_geometry(int x, int y, int w, int h, float)
{
    resize(x, y, w, h);
}

void HtmlWidget::HtmlVideo::start()
{
    if (!visible_r())
        return;
    // asked again at every drawing while playback is requested
    if (playing && player)
        player->play(path, x(), y(), w(), h(), loop);
    else if (!playing)
        fl_rectf(x(), y(), w(), h(), kIdleFill);
}

void HtmlWidget::HtmlVideo::play()
{
    if (!visible_r() || !player)
        return;
    if (playing) {
        player->resume();
        return;
    }
    playing = true;
    start();
}

void HtmlWidget::HtmlVideo::pause()
{
    if (visible_r() && player && playing)
        player->pause();
}

void HtmlWidget::HtmlVideo::rewind()
{
    if (visible_r() && player && playing && !player->stopped()) {
        player->stop();
        player->play(path, x(), y(), w(), h(), loop);
    }
}

void HtmlWidget::HtmlVideo::togglesound()
{
    if (visible_r() && player && playing)
        player->mute(!player->muted());
}

void HtmlWidget::HtmlVideo::poll(void* data)
{
    poll_media(static_cast<HtmlVideo*>(data), &HtmlWidget::videoend_input);
}

HtmlWidget::Audio* HtmlWidget::create_audio(const std::string& src, const Attributes& attributes)
{
    std::unique_ptr<HtmlAudio> audio = make_media<HtmlAudio>(*this, src, attributes, audio_ended);
    if (!audio)
        return nullptr;
    if (!audio->name.empty())
        audios[audio->name] = audio.get();
    audio->start();
    return audio.release();
}

HtmlWidget::Video* HtmlWidget::create_video(const std::string& src, const Attributes& attributes)
{
    std::unique_ptr<HtmlVideo> video = make_media<HtmlVideo>(*this, src, attributes, video_ended);
    if (!video)
        return nullptr;
    video->muted = attribute_on(attributes, "muted");
    if (video->muted)
        video->togglesound();
    if (!video->name.empty())
        videos[video->name] = video.get();
    // playback starts at the first drawing
    add(video.get());
    return video.release();
}

void HtmlWidget::delete_video(Video* video)
{
    forget(videos, video);
    delete video;
}

void HtmlWidget::delete_audio(Audio* audio)
{
    forget(audios, audio);
    delete audio;
}

bool HtmlWidget::video_available() const
{
    current_media().probe();
    return current_media().video_available();
}

bool HtmlWidget::audio_available() const
{
    current_media().probe();
    return current_media().audio_available();
}

void video_command(HtmlWidget::HtmlVideo* video, const std::string& method)
{
    if (method == "play")
        video->play();
    else if (method == "pause")
        video->pause();
    else if (method == "rewind")
        video->rewind();
    else if (method == "togglesound")
        video->togglesound();
}

void audio_command(HtmlWidget::HtmlAudio* audio, const std::string& method)
{
    if (method == "play")
        audio->play();
    else if (method == "pause")
        audio->pause();
    else if (method == "rewind")
        audio->rewind();
}

int audio_volume()
{
    return current_media().volume();
}

void set_audio_volume(int volume)
{
    current_media().set_volume(volume);
}

} // namespace qorgui
