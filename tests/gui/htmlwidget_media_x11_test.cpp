// Video elements drawn on an X display (label x11), with a fake player and the manual clock: the
// background colour while no playback is requested, the player asked to play at each drawing with
// the element's rectangle at the zoom, hiding and showing the window pausing and resuming it, and
// a video that starts on a "call" command.
#include "fake_media.h"
#include "test_dialog.h"

#include "gui/htmlwidget_media.h"
#include "gui/widgets/manual_clock.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qortest::rgb_at;

constexpr uint32_t kWhite = 0xFFFFFF;

// A window with a region group holding one dialog, in a folder holding v.mp4.
struct Screen {
    Screen() : window(240, 320), region(0, 0, 240, 320)
    {
        dir.write("v.mp4", "mp4");
        dialog = new qortest::TestDialog(0, 0, 240, 320, false);
        dialog->real_inputs = true;
        region.add(dialog);
        region.end();
        window.add(region);
        window.end();
    }
    void show(const std::string& body, float zoom = 1.0f)
    {
        dialog->zoom = zoom;
        dialog->load_html("<html><head><style>body { margin: 0; background-color: #ffffff }</style></head>"
                          "<body>" +
                              body + "</body></html>",
                          dir.path(), false);
        ASSERT_TRUE(qortest::show_and_wait(window));
    }
    // How often the player was asked for that call.
    int count(const std::string& call) const
    {
        return int(std::count(media.state->calls.begin(), media.state->calls.end(), call));
    }

    qorgui::ManualClock clock;
    qortest::FakeMedia media;
    qortest::TempDir dir;
    Fl_Double_Window window;
    Fl_Group region;
    qortest::TestDialog* dialog;
};

uint32_t background_rgb()
{
    return Fl::get_color(49) >> 8;
}

TEST(HtmlVideoX11, TheBackgroundColourUntilAPlayCommand)
{
    Screen s;
    s.show("<video name=v src=v.mp4 width=80 height=60></video>");
    const qortest::Picture before = qortest::read_window(s.window);
    EXPECT_EQ(rgb_at(before, 40, 30), background_rgb());
    EXPECT_EQ(rgb_at(before, 79, 59), background_rgb());
    EXPECT_EQ(rgb_at(before, 81, 30), kWhite);
    EXPECT_EQ(rgb_at(before, 40, 61), kWhite);
    EXPECT_TRUE(s.media.state->calls.empty());

    qorgui::HtmlWidget::HtmlSpecialInput play;
    play.set_action("call v.play()");
    Fl::e_number = 0;
    s.dialog->do_command(&play);
    EXPECT_EQ(s.count("video play v.mp4 0,0 80x60 loop=0"), 1);
    // from now on every drawing asks the player to play
    ASSERT_TRUE(qortest::redraw_and_wait(s.window));
    EXPECT_GE(s.count("video play v.mp4 0,0 80x60 loop=0"), 2);
}

TEST(HtmlVideoX11, PlayedAtEachDrawingInItsRectangleAtTheZoom)
{
    struct Case {
        float zoom;
        const char* call;
    };
    const Case cases[] = {
        {1.0f, "video play v.mp4 10,20 80x60 loop=1"},
        {1.5f, "video play v.mp4 15,30 120x90 loop=1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Screen s;
        s.show("<div style='padding: 20px 0 0 10px'><video src=v.mp4 width=80 height=60 autoplay "
               "loop></video></div>",
               cases[i].zoom);
        EXPECT_GE(s.count(cases[i].call), 1) << "case " << i;
        // the window's showing resumed it; each drawing after asks for playback again, nothing else
        EXPECT_EQ(s.media.state->calls.front(), "video resume") << "case " << i;
        s.media.state->calls.clear();
        ASSERT_TRUE(qortest::redraw_and_wait(s.window));
        EXPECT_GE(s.count(cases[i].call), 1) << "case " << i;
        EXPECT_EQ(s.count(cases[i].call), int(s.media.state->calls.size())) << "case " << i;
    }
}

TEST(HtmlVideoX11, HidingPausesShowingResumes)
{
    Screen s;
    s.show("<video src=v.mp4 width=80 height=60 autoplay></video>");
    s.media.state->calls.clear();
    s.window.hide();
    EXPECT_EQ(s.count("video pause"), 1);
    // hidden, no operation reaches the player
    ASSERT_EQ(s.dialog->children(), 1);
    auto* video = dynamic_cast<qorgui::HtmlWidget::HtmlVideo*>(s.dialog->child(0));
    ASSERT_NE(video, nullptr);
    video->rewind();
    video->togglesound();
    EXPECT_EQ(s.media.state->calls.size(), 1u);
    ASSERT_TRUE(qortest::show_and_wait(s.window));
    EXPECT_EQ(s.count("video resume"), 1);
}

} // namespace
