// Rounded widgets on an X display (ctest label x11): what the box paints, pixel by pixel; a drag
// handed from a button to its scrolling parent through the toolkit's own event routing; and the
// X bell that sounds a tone, read back from the server.
#include "support/gui/gui_test_support.h"

#include "gui/widgets/event_driver.h"
#include "gui/widgets/rounded_button.h"
#include "gui/widgets/rounded_widget.h"
#include "gui/widgets/sound.h"
#include "gui/widgets/sound_sink.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qorgui::RoundedButton;
using qorgui::RoundedWidget;
using qortest::DrawWindow;
using Rect = RoundedWidget::Rect;

constexpr uint32_t kBackground = 0x102030;

void paint_background(DrawWindow& w)
{
    fl_color(fl_rgb_color(0x10, 0x20, 0x30));
    fl_rectf(0, 0, w.w(), w.h());
}

bool in_rects(const std::vector<Rect>& rects, int x, int y)
{
    for (const Rect& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return true;
    return false;
}

TEST(RoundedWidgetX11Test, NoColourPaintsNothingAndFetchesNothing)
{
    RoundedWidget widget(20, 20, 100, 50);
    widget.rounded_box.set_radii(8, 8, 8, 8, 8, 8, 8, 8);
    for (Fl_Color& c : widget.border_colors)
        c = RoundedWidget::kNoColor;
    widget.color(RoundedWidget::kNoColor);
    std::vector<Rect> inner;
    bool ask = false;
    DrawWindow window(160, 100, [&](DrawWindow& w) {
        paint_background(w);
        widget.draw_rounded_box(false, ask ? &inner : nullptr);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const qortest::Picture picture = qortest::read_window(window);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(qortest::expect_pixel(picture, x, y, kBackground));
    // the inside's rectangles were never computed
    EXPECT_FALSE(widget.rounded_box.computed());
    // asked for, they are handed over, and still nothing is painted
    ask = true;
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_TRUE(widget.rounded_box.computed());
    EXPECT_FALSE(inner.empty());
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 70, 45, kBackground));
}

TEST(RoundedWidgetX11Test, SidesWithoutColourTakeTheFill)
{
    struct Case {
        bool pressed;
        Fl_Color sides[4]; // top, right, bottom, left of the look drawn
        Fl_Color fill;
        uint32_t want[5]; // top, right, bottom, left, middle
    } cases[] = {
        {false,
         {255, 0xFF000000, 0x00FF0000, 0x0000FF00},
         0x808080FF,
         {0x808080, 0xff0000, 0x00ff00, 0x0000ff, 0x808080}},
        {false, {0xFF000000, 255, 255, 255}, 0x808080FF, {0xff0000, 0x808080, 0x808080, 0x808080, 0x808080}},
        // a side without colour and no fill: the background shows
        {false,
         {255, 0xFF000000, 255, 255},
         255,
         {kBackground, 0xff0000, kBackground, kBackground, kBackground}},
        // the pressed look uses its own sides and the selection colour
        {true,
         {0x00FF0000, 255, 0x0000FF00, 255},
         0xFFFF0000,
         {0x00ff00, 0xffff00, 0x0000ff, 0xffff00, 0xffff00}},
        // colour-map indexes below 256 are colours too (56 is black, 88 red)
        {false, {56, 88, 56, 88}, 255, {0x000000, 0xff0000, 0x000000, 0xff0000, kBackground}},
    };
    RoundedWidget widget(20, 20, 100, 50);
    bool pressed = false;
    DrawWindow window(160, 100, [&](DrawWindow& w) {
        paint_background(w);
        widget.draw_rounded_box(pressed, nullptr);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        pressed = c.pressed;
        Fl_Color* sides = c.pressed ? widget.pressed_border_colors : widget.border_colors;
        Fl_Color* other = c.pressed ? widget.border_colors : widget.pressed_border_colors;
        for (int s = 0; s < 4; ++s) {
            sides[s] = c.sides[s];
            other[s] = 0xFFFFFF00; // never drawn in this look
        }
        if (c.pressed) {
            widget.selection_color(c.fill);
            widget.color(0xFFFFFF00);
        } else {
            widget.color(c.fill);
            widget.selection_color(0xFFFFFF00);
        }
        ASSERT_TRUE(qortest::redraw_and_wait(window));
        const qortest::Picture picture = qortest::read_window(window);
        // the middle of each 2-pixel side, both of its pixel rows or columns, and the middle
        const int probes[5][2][2] = {{{70, 20}, {70, 21}},
                                     {{119, 45}, {118, 45}},
                                     {{70, 69}, {70, 68}},
                                     {{20, 45}, {21, 45}},
                                     {{70, 45}, {22, 22}}};
        for (int p = 0; p < 5; ++p)
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(qortest::expect_pixel(picture, probes[p][k][0], probes[p][k][1], c.want[p]))
                    << "case " << i << " probe " << p;
        // outside the box
        EXPECT_TRUE(qortest::expect_pixel(picture, 19, 19, kBackground)) << "case " << i;
        EXPECT_TRUE(qortest::expect_pixel(picture, 120, 70, kBackground)) << "case " << i;
    }
}

void paint_yellow(void* data, int x, int y, int w, int h)
{
    *static_cast<Rect*>(data) = Rect{x, y, w, h};
    fl_color(fl_rgb_color(255, 255, 0));
    fl_rectf(x - 20, y - 20, w + 40, h + 40);
}

TEST(RoundedWidgetX11Test, BackgroundPainterIsMaskedToTheRoundedInside)
{
    RoundedWidget widget(20, 20, 120, 60);
    widget.rounded_box.set_border_widths(3, 3, 3, 3);
    widget.rounded_box.set_radii(16, 16, 16, 16, 16, 16, 16, 16);
    widget.color(0xFF000000); // the fill is not painted under a painter
    Rect painted{0, 0, 0, 0};
    widget.background_painter = paint_yellow;
    widget.background_painter_data = &painted;
    std::vector<Rect> inner;
    DrawWindow window(160, 100, [&](DrawWindow& w) {
        paint_background(w);
        widget.draw_rounded_box(false, &inner);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const qortest::Picture picture = qortest::read_window(window);
    ASSERT_GT(inner.size(), 1u);
    // the painter got the inside's bounding box: within the 3-pixel borders
    EXPECT_EQ(painted.x, 23);
    EXPECT_EQ(painted.y, 23);
    EXPECT_EQ(painted.w, 114);
    EXPECT_EQ(painted.h, 54);
    // yellow exactly on the inside's rectangles, and no pixel of the fill anywhere
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t got = qortest::rgb_at(picture, x, y);
            ASSERT_EQ(got == 0xffff00, in_rects(inner, x, y)) << x << "," << y;
            ASSERT_NE(got, 0xff0000u) << x << "," << y;
        }
    // the corner outside the curve keeps the background
    EXPECT_TRUE(qortest::expect_pixel(picture, 20, 20, kBackground));
}

TEST(RoundedWidgetX11Test, InvisibleOrClippedWidgetsPaintNothing)
{
    RoundedWidget widget(20, 20, 100, 50);
    widget.color(0xFF000000);
    std::vector<Rect> inner{{1, 2, 3, 4}};
    bool clip = false;
    DrawWindow window(160, 100, [&](DrawWindow& w) {
        paint_background(w);
        if (clip)
            fl_push_clip(0, 0, 10, 10);
        widget.draw_rounded_box(false, &inner);
        if (clip)
            fl_pop_clip();
    });
    widget.hide();
    ASSERT_TRUE(qortest::show_and_wait(window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 70, 45, kBackground));
    EXPECT_EQ(inner.size(), 1u);
    widget.show();
    clip = true;
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 70, 45, kBackground));
    EXPECT_EQ(inner.size(), 1u);
    clip = false;
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 70, 45, 0xff0000));
    EXPECT_GT(inner.size(), 0u);
}

// A button drawn with its face, as the dialog's button adapter draws it.
class FaceButton : public RoundedButton {
public:
    using RoundedButton::RoundedButton;
    void draw() override { draw_face(); }
};

// Counts the pixels of a colour within a rectangle.
int count_pixels(const qortest::Picture& picture, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += qortest::rgb_at(picture, x, y) == rgb;
    return n;
}

TEST(RoundedButtonX11Test, FaceDrawsTheLabelReadableInBothLooks)
{
    Fl_Double_Window window(160, 80);
    FaceButton button(10, 10, 140, 60, "WWW");
    window.end();
    button.labelsize(30);
    button.labelcolor(FL_BLACK);
    button.color(0xE0E0E000);
    button.selection_color(FL_BLACK);
    ASSERT_TRUE(qortest::show_and_wait(window));
    qortest::Picture picture = qortest::read_window(window);
    EXPECT_GT(count_pixels(picture, 13, 13, 147, 67, 0x000000), 50);
    EXPECT_EQ(count_pixels(picture, 13, 13, 147, 67, 0xffffff), 0);
    EXPECT_TRUE(qortest::expect_pixel(picture, 80, 10, 0xe5e5e5));
    button.value = 1;
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    picture = qortest::read_window(window);
    // black on black would vanish: the label turns white
    EXPECT_GT(count_pixels(picture, 13, 13, 147, 67, 0xffffff), 50);
    EXPECT_TRUE(qortest::expect_pixel(picture, 80, 10, 0x454545));
    EXPECT_TRUE(qortest::expect_pixel(picture, 14, 14, 0x000000));
    EXPECT_EQ(button.labelcolor(), FL_BLACK);
}

// A parent that scrolls: it takes every press (offering it to its children first, as the dialog
// does) and logs the pointer events that reach it.
class ScrollPane : public Fl_Group {
public:
    ScrollPane(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {}
    int handle(int event) override
    {
        switch (event) {
        case FL_PUSH:
            Fl_Group::handle(event);
            log.push_back("push " + position());
            return 1;
        case FL_DRAG:
            log.push_back("drag " + position());
            return 1;
        case FL_RELEASE:
            log.push_back("release " + position());
            return 1;
        default:
            return Fl_Group::handle(event);
        }
    }
    std::vector<std::string> log;

private:
    static std::string position()
    {
        return std::to_string(Fl::event_x()) + "," + std::to_string(Fl::event_y());
    }
};

void count_call(Fl_Widget*, void* calls)
{
    ++*static_cast<int*>(calls);
}

TEST(RoundedButtonX11Test, DragHandedToTheScrollingParentThroughTheToolkit)
{
    Fl_Double_Window window(300, 200);
    ScrollPane pane(0, 0, 300, 200);
    FaceButton button(50, 50, 200, 60, "Pay");
    pane.end();
    window.end();
    int calls = 0;
    button.callback(count_call, &calls);
    ASSERT_TRUE(qortest::show_and_wait(window));
    EventDriver driver(&window);

    // 24 pixels: the button keeps the press and fires on release
    driver.press(100, 80);
    EXPECT_EQ(Fl::pushed(), &button);
    driver.drag(124, 80);
    EXPECT_EQ(Fl::pushed(), &button);
    driver.release(124, 80);
    EXPECT_EQ(calls, 1);

    // 25 pixels: the pane takes the press where it began and gets the rest of the gesture
    pane.log.clear();
    driver.press(100, 80);
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 150, 50, 0x454545));
    driver.drag(125, 80);
    EXPECT_EQ(Fl::pushed(), &pane);
    EXPECT_EQ(button.value, 0);
    driver.drag(160, 90);
    driver.release(170, 95);
    // the press passed through the pane to the button; the hand-off offered it to the pane again
    // where it began, and the pane took the rest
    EXPECT_EQ(pane.log,
              (std::vector<std::string>{"push 100,80", "push 100,80", "drag 160,90", "release 170,95"}));
    EXPECT_EQ(calls, 1);
    // the normal look is back on the screen
    ASSERT_TRUE(qortest::redraw_and_wait(window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(window), 150, 50, 0xe5e5e5));
}

// The system sink with the wait replaced: it reads the server's bell settings while the tone
// sounds, on a connection of its own.
class ProbingSink : public qorgui::SystemSoundSink {
public:
    explicit ProbingSink(Display* probe) : probe_(probe) {}
    std::vector<std::string> heard;

protected:
    void wait(int ms) override
    {
        XKeyboardState state;
        XGetKeyboardControl(probe_, &state);
        heard.push_back(std::to_string(state.bell_pitch) + "/" + std::to_string(state.bell_duration) +
                        " for " + std::to_string(ms));
    }

private:
    Display* probe_;
};

TEST(SoundX11Test, ToneRingsTheBellAtItsPitchAndPutsTheSettingsBack)
{
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_NE(probe, nullptr);
    XKeyboardState original;
    XGetKeyboardControl(probe, &original);
    // settings of someone else's, to be put back
    XKeyboardControl custom;
    custom.bell_pitch = 523;
    custom.bell_duration = 77;
    XChangeKeyboardControl(probe, KBBellPitch | KBBellDuration, &custom);
    XSync(probe, False);

    ProbingSink sink(probe);
    qorgui::SoundSink* previous = qorgui::install_sound_sink(&sink);
    // without the toolkit's connection (when no window opened it yet) the sink opens its own,
    // then through the toolkit's
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(fl_display ? "the toolkit's connection" : "a connection of its own");
        sink.heard.clear();
        qorgui::error_beep(true);
        qorgui::error_beep(false);
        EXPECT_EQ(sink.heard, (std::vector<std::string>{"880/100 for 100", "1245/50 for 50"}));
        XKeyboardState after;
        XGetKeyboardControl(probe, &after);
        EXPECT_EQ(after.bell_pitch, 523);
        EXPECT_EQ(after.bell_duration, 77);
        fl_open_display();
    }
    qorgui::install_sound_sink(previous);

    custom.bell_pitch = original.bell_pitch;
    custom.bell_duration = original.bell_duration;
    XChangeKeyboardControl(probe, KBBellPitch | KBBellDuration, &custom);
    XCloseDisplay(probe);
}

} // namespace
