// Audio and video elements without a display: this platform's media (no players, not available:
// every element fails and the end element runs after the load), media that report availability
// without a player, the file and attribute rules, the name maps, the operations and the polls on
// the manual clock with a fake player, the volume command, and end actions that delete the dialog.
#include "fake_media.h"
#include "test_dialog.h"

#include "common/engine/block.h"
#include "gui/htmlwidget_media.h"
#include "gui/widgets/manual_clock.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qorgui::HtmlWidget;
using qortest::ActionRecorder;
using qortest::EventLog;
using qortest::FakeMedia;
using qortest::page;
using qortest::Region;
using Calls = std::vector<std::string>;

std::string join(const Calls& calls)
{
    std::string all;
    for (const std::string& call : calls)
        all += (all.empty() ? "" : "; ") + call;
    return all;
}

// A dialog with the real factory, its actions recorded, in a folder holding a.wav and v.mp4.
struct MediaDialog {
    MediaDialog()
    {
        a_wav = dir.write("a.wav", "RIFF");
        dir.write("v.mp4", "mp4");
        region = std::make_unique<Region>();
        d = region->dialog;
        d->real_inputs = true;
        log = d->log;
        recorder.log = log;
        d->callback(qortest::record_action, &recorder);
    }
    void load(const std::string& body) { d->load_html(page(body), dir.path(), false); }
    // Runs a command as a button's action does (no event).
    void command(const std::string& action)
    {
        HtmlWidget::HtmlSpecialInput input;
        input.set_action(action);
        Fl::e_number = 0;
        d->do_command(&input);
    }

    qortest::TempDir dir;
    std::string a_wav;
    std::unique_ptr<Region> region;
    qortest::TestDialog* d;
    std::shared_ptr<EventLog> log;
    ActionRecorder recorder;
};

const HtmlWidget::Block* first_of_type(const HtmlWidget::Block* block, int type)
{
    if (block->type == type)
        return block;
    for (const auto& child : block->children)
        if (const HtmlWidget::Block* found = first_of_type(child.get(), type))
            return found;
    return nullptr;
}

TEST(HtmlMediaPlatform, NoPlayersAndNothingAvailable)
{
    qorgui::ManualClock clock;
    MediaDialog m;
    EXPECT_FALSE(m.d->video_available());
    EXPECT_FALSE(m.d->audio_available());
    EXPECT_FALSE(qorgui::platform_media().create_audio_player());
    EXPECT_FALSE(qorgui::platform_media().create_video_player());
    EXPECT_EQ(qorgui::platform_media().volume(), 0);
    qorgui::platform_media().set_volume(50);
    EXPECT_EQ(qorgui::platform_media().volume(), 0);
    // every medium fails at creation: an existing audio file still gets no object, a missing
    // video sets its flag, and both end elements run after the load (video first)
    m.load("<audio src=a.wav></audio><video src=missing.mp4 width=40 height=30></video>"
           "<input type=audioend action='return 8'><input type=videoend action='return 7'>");
    EXPECT_TRUE(m.d->audio_ended);
    EXPECT_TRUE(m.d->video_ended);
    EXPECT_EQ(first_of_type(&m.d->root, HtmlWidget::Block::AUDIO), nullptr);
    EXPECT_EQ(m.d->children(), 0);
    EXPECT_TRUE(m.log->empty()) << "nothing runs inside load_html";
    clock.advance(1000);
    EXPECT_EQ(*m.log, (EventLog{"action return 7", "action return 8"}));
    // the volume command sets nothing
    m.command("call audio.volume(+10)");
    EXPECT_EQ(qorgui::current_media().volume(), 0);
}

// Media reported available but making no player fail as this platform's do.
TEST(HtmlMediaNoPlayer, AnExistingAudioFileGetsNoObjectAndItsEndRunsAfterTheLoad)
{
    qorgui::ManualClock clock;
    FakeMedia media(false);
    MediaDialog m;
    m.load("<audio src=a.wav autoplay name=snd></audio><input type=audioend action='return 8'>");
    EXPECT_TRUE(m.d->audio_ended);
    EXPECT_TRUE(m.d->audios.empty());
    const HtmlWidget::Block* grey = first_of_type(&m.d->root, HtmlWidget::Block::DIV);
    ASSERT_NE(grey, nullptr) << "the element without its object is a grey box";
    EXPECT_EQ(grey->background_color[0], 0xA0A0A0FFu);
    EXPECT_TRUE(m.log->empty()) << "nothing runs inside load_html";
    clock.advance(0);
    EXPECT_EQ(*m.log, EventLog{"action return 8"});
    clock.advance(5000);
    EXPECT_EQ(m.log->size(), 1u);
    EXPECT_TRUE(m.d->audio_available());
    EXPECT_GE(media.probes, 1) << "the back end is probed before its availability is read";
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(HtmlMediaNoPlayer, AMissingVideosFlagFiresTheEndElementOfALaterPage)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<video src=missing.mp4 width=40 height=30></video>");
    EXPECT_TRUE(m.d->video_ended);
    EXPECT_FALSE(m.d->audio_ended);
    EXPECT_TRUE(media.state->calls.empty()) << "no player for a missing file";
    clock.advance(1000);
    EXPECT_TRUE(m.log->empty()) << "no end element on that page";
    // the flag stays for the widget's life: every later page with the element moves on at once
    for (int i = 0; i < 2; ++i) {
        m.load("<p>next</p><input type=videoend action='return 7'>");
        clock.advance(0);
        EXPECT_EQ(m.log->size(), size_t(i + 1)) << "load " << i;
        EXPECT_EQ(m.log->back(), "action return 7");
    }
    // a source the dialog refuses is no failure of the medium
    FakeMedia none(false);
    MediaDialog r;
    r.d->set_property(2003, r.dir.path() + "/inner");
    r.load("<audio src=../a.wav></audio>");
    EXPECT_FALSE(r.d->audio_ended);
}

TEST(HtmlMediaElements, SourcesAndAttributes)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<p>x</p>");
    struct Case {
        std::string src;
        HtmlWidget::Attributes attributes;
        bool made, playing, loop;
        const char* calls; // what creation asked of the player
    };
    const Case cases[] = {
        {"a.wav", {}, true, false, false, ""},
        {"file://" + m.a_wav, {{"autoplay", ""}}, true, true, false, "audio play a.wav loop=0"},
        // exactly seven characters go: the rest is the relative name
        {"file://a.wav", {{"autoplay", "true"}, {"loop", ""}}, true, true, true, "audio play a.wav loop=1"},
        {"file:/" + m.a_wav, {}, false, false, false, ""},
        {"a.wav", {{"autoplay", "yes"}, {"loop", "no"}}, true, true, true, "audio play a.wav loop=1"},
        {"a.wav", {{"autoplay", "false"}, {"loop", "false"}}, true, false, false, ""},
        {"a.wav", {{"autoplay", "FALSE"}}, true, true, false, "audio play a.wav loop=0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        media.state->calls.clear();
        m.d->audio_ended = false;
        HtmlWidget::Audio* made = m.d->create_audio(c.src, c.attributes);
        ASSERT_EQ(made != nullptr, c.made) << "case " << i;
        EXPECT_EQ(m.d->audio_ended, !c.made) << "case " << i;
        if (!made)
            continue;
        auto* audio = dynamic_cast<HtmlWidget::HtmlAudio*>(made);
        ASSERT_NE(audio, nullptr) << "case " << i;
        EXPECT_EQ(audio->path, m.a_wav) << "case " << i;
        EXPECT_EQ(audio->playing, c.playing) << "case " << i;
        EXPECT_EQ(audio->loop, c.loop) << "case " << i;
        EXPECT_EQ(join(media.state->calls), c.calls) << "case " << i;
        m.d->delete_audio(made);
    }
    // muted is on for any value but "false"; muting needs playback
    struct Mute {
        HtmlWidget::Attributes attributes;
        bool muted;
        const char* calls;
    };
    const Mute mutes[] = {
        {{{"muted", ""}, {"autoplay", ""}}, true, "video mute 1"},
        {{{"muted", "0"}, {"autoplay", ""}}, true, "video mute 1"},
        {{{"muted", "false"}, {"autoplay", ""}}, false, ""},
        {{{"muted", "yes"}}, true, ""},
    };
    for (size_t i = 0; i < std::size(mutes); ++i) {
        media.state->calls.clear();
        HtmlWidget::Video* made = m.d->create_video("v.mp4", mutes[i].attributes);
        ASSERT_NE(made, nullptr) << "mute case " << i;
        auto* video = dynamic_cast<HtmlWidget::HtmlVideo*>(made);
        EXPECT_EQ(video->muted, mutes[i].muted) << "mute case " << i;
        EXPECT_EQ(join(media.state->calls), mutes[i].calls) << "mute case " << i;
        EXPECT_EQ(video->parent(), m.d) << "a child widget of the dialog";
        m.d->delete_video(made);
    }
    EXPECT_EQ(m.d->children(), 0);
    EXPECT_EQ(clock.pending(), 0u) << "every poll went with its element";
}

TEST(HtmlMediaElements, NameMapsLaterReplacesVideoBeforeAudio)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<audio name=x src=a.wav></audio><audio name=x src=a.wav loop></audio>"
           "<video name=m src=v.mp4 width=40 height=30></video><audio name=m src=a.wav></audio>");
    ASSERT_EQ(m.d->audios.size(), 2u);
    EXPECT_TRUE(m.d->audios["x"]->loop) << "the later element of a name";
    media.state->calls.clear();
    m.command("call m.play()");
    ASSERT_EQ(media.state->calls.size(), 1u);
    EXPECT_EQ(media.state->calls[0].compare(0, 16, "video play v.mp4"), 0) << media.state->calls[0];
    m.command("call x.play()");
    EXPECT_EQ(media.state->calls.back(), "audio play a.wav loop=1");
    // a new document: no name leads to a destroyed element
    m.load("<p>x</p>");
    EXPECT_TRUE(m.d->audios.empty());
    EXPECT_TRUE(m.d->videos.empty());
    m.command("call m.play()");
    EXPECT_EQ(media.state->calls.size(), 2u);
}

TEST(HtmlMediaElements, PlayPauseRewindTogglesound)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<audio name=a src=a.wav></audio><video name=v src=v.mp4 width=40 height=30></video>");
    auto& calls = media.state->calls;
    struct Case {
        const char* action;
        const char* want; // the calls it made
    };
    const Case cases[] = {
        // nothing is requested yet: pause, rewind and togglesound do nothing
        {"call a.pause()", ""},
        {"call a.rewind()", ""},
        {"call v.togglesound()", ""},
        {"call a.play()", "audio play a.wav loop=0"},
        {"call a.play()", "audio resume"},
        {"call a.pause()", "audio pause"},
        {"call a.rewind()", "audio stop; audio play a.wav loop=0"},
        {"call a.togglesound()", ""},
        {"call v.play()", "video play v.mp4 0,0 40x30 loop=0"},
        {"call v.pause()", "video pause"},
        {"call v.play()", "video resume"},
        {"call v.rewind()", "video stop; video play v.mp4 0,0 40x30 loop=0"},
        {"call v.togglesound()", "video mute 1"},
        {"call v.togglesound()", "video mute 0"},
        {"call v.stop()", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        calls.clear();
        m.command(cases[i].action);
        EXPECT_EQ(join(calls), cases[i].want) << "case " << i << " " << cases[i].action;
    }
    // hiding pauses, showing resumes
    auto* video = m.d->videos["v"];
    calls.clear();
    video->handle(FL_HIDE);
    video->handle(FL_SHOW);
    EXPECT_EQ(join(calls), "video pause; video resume");
    // a medium at its end is not rewound
    media.end_all();
    calls.clear();
    m.command("call a.rewind()");
    m.command("call v.rewind()");
    EXPECT_TRUE(calls.empty());
}

TEST(HtmlMediaElements, ThePollFiresTheEndElementOnceWhenPlaybackEnds)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<audio src=a.wav autoplay></audio><input type=audioend action='return 8'>"
           "<video src=v.mp4 autoplay width=40 height=30></video><input type=videoend action='return 7'>");
    // the video plays once drawn; here it is asked to play as a command would
    dynamic_cast<HtmlWidget::HtmlVideo*>(first_of_type(&m.d->root, HtmlWidget::Block::VIDEO)->video)->start();
    EXPECT_EQ(clock.advance(499), 0);
    EXPECT_EQ(clock.advance(1), 2) << "both first polls at 0.5 s";
    EXPECT_EQ(clock.advance(100), 2) << "then every 0.1 s while playing";
    EXPECT_EQ(clock.advance(1000), 20);
    EXPECT_TRUE(m.log->empty());
    media.end_all();
    clock.advance(100);
    EXPECT_EQ(*m.log, (EventLog{"action return 8", "action return 7"}));
    EXPECT_EQ(clock.pending(), 0u) << "polling ended";
    EXPECT_EQ(clock.advance(10000), 0);
    EXPECT_EQ(m.log->size(), 2u);
}

TEST(HtmlMediaElements, APlayerThatRefusesEndsInThePollOnce)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    media.state->refuse = true;
    MediaDialog m;
    m.load("<audio src=a.wav autoplay></audio><input type=audioend action='return 8'>");
    EXPECT_FALSE(m.d->audio_ended) << "a refusal changes nothing at creation";
    EXPECT_EQ(media.state->calls, Calls{"audio play a.wav loop=0"});
    clock.advance(0);
    EXPECT_TRUE(m.log->empty());
    clock.advance(500);
    EXPECT_EQ(*m.log, EventLog{"action return 8"});
    clock.advance(10000);
    EXPECT_EQ(m.log->size(), 1u);
}

TEST(HtmlMediaElements, PendingPollsGoWithTheElement)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    MediaDialog m;
    m.load("<audio src=a.wav></audio><video src=v.mp4 width=40 height=30></video><input type=audioend "
           "action='return 8'><input type=videoend action='return 7'>");
    EXPECT_EQ(clock.pending(), 2u);
    m.load("<p>x</p>");
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_EQ(clock.advance(5000), 0);
    EXPECT_TRUE(m.log->empty());
    m.load("<audio src=a.wav></audio>");
    EXPECT_EQ(clock.pending(), 1u);
    m.region.reset();
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(HtmlMediaCommands, VolumeMovesWithinZeroToHundred)
{
    FakeMedia media;
    MediaDialog m;
    struct Case {
        const char* argument;
        int want;
    };
    // one after the other, from 95
    const Case cases[] = {{"+10", 100}, {"-10", 90}, {"150", 100}, {"-200", 0},
                          {"+7", 7},    {"abc", 0},  {"42", 42}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        m.command(std::string("call audio.volume(") + cases[i].argument + ")");
        EXPECT_EQ(media.volume(), cases[i].want) << "case " << i;
    }
    // an empty argument makes "audio" an element name
    media.state->calls.clear();
    m.command("call audio.volume()");
    EXPECT_TRUE(media.state->calls.empty());
}

// Under the sanitizer: the end action of a missing video deletes the dialog (the viewer shows the
// next one); then the poll of a playing video whose end action deletes the dialog and the video.
TEST(HtmlMediaElements, EndActionsThatDeleteTheDialog)
{
    qorgui::ManualClock clock;
    FakeMedia media;
    {
        MediaDialog m;
        m.recorder.delete_dialog = true;
        m.recorder.region = &m.region->group;
        m.load("<video src=missing.mp4></video><input type=videoend action='return 7'>"
               "<input type=audioend action='return 8'>");
        m.d->audio_ended = true;
        clock.advance(0);
        EXPECT_EQ(*m.log, EventLog{"action return 7"});
        EXPECT_EQ(m.region->group.children(), 0);
        EXPECT_EQ(clock.pending(), 0u);
    }
    {
        MediaDialog m;
        m.recorder.delete_dialog = true;
        m.recorder.region = &m.region->group;
        m.load("<video src=v.mp4 autoplay width=40 height=30></video><audio src=a.wav autoplay></audio>"
               "<input type=videoend action='return 7'><input type=audioend action='return 8'>");
        media.end_all();
        clock.advance(500);
        EXPECT_EQ(*m.log, EventLog{"action return 7"}) << "the audio's poll went with the dialog";
        EXPECT_EQ(m.region->group.children(), 0);
        EXPECT_EQ(clock.pending(), 0u);
    }
}

} // namespace
