// The pictures on an X display (ctest label x11): an element's picture at its own size, scaled,
// at width 0 and at a size past the scaled-copy guard; a bitmap black on white whatever colour is
// current, scaled too; an animation showing the frame asked for (the toolkit's drawn form is
// dropped when the canvas changes); the dialogs' warning icon over its ground.
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include "common/image/gif_test_files.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/image_element.h"
#include "gui/images/image_loader.h"
#include "gui/images/pam_image.h"
#include "gui/images/pbm_image.h"
#include "picture_bytes.h"

#include <FL/fl_draw.H>

#include <string>

using qortest::bytesOf;
using qortest::DrawWindow;
using qortest::expect_pixel;

namespace {

void clear(DrawWindow& w, Fl_Color c)
{
    fl_color(c);
    fl_rectf(0, 0, w.w(), w.h());
}

// Red, green / blue, yellow.
const std::string kFour =
    "P6 2 2 255\n" + std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12);

TEST(ImagesX11, PictureAtItsSizeScaledAndNotAtAll)
{
    qorgui::PAM_Image four(bytesOf(kFour), int(kFour.size()));
    ASSERT_EQ(four.w(), 2);
    DrawWindow window(200, 100, [&](DrawWindow& w) {
        clear(w, FL_WHITE);
        // past twice the screen's area: nothing, and nothing allocated for it
        qorgui::draw_picture(four, 0, 0, 0, 100000, 100000);
        qorgui::draw_picture(four, 0, 10, 10, 2, 2);
        qorgui::draw_picture(four, 0, 40, 10, 20, 20);
        qorgui::draw_picture(four, 0, 100, 10, 0, 20);
        qorgui::draw_picture(four, 0, 130, 10, 20, -3);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const qortest::Picture p = qortest::read_window(window);
    EXPECT_TRUE(expect_pixel(p, 10, 10, 0xff0000));
    EXPECT_TRUE(expect_pixel(p, 11, 10, 0x00ff00));
    EXPECT_TRUE(expect_pixel(p, 10, 11, 0x0000ff));
    EXPECT_TRUE(expect_pixel(p, 11, 11, 0xffff00));
    EXPECT_TRUE(expect_pixel(p, 12, 12, 0xffffff));
    EXPECT_TRUE(expect_pixel(p, 44, 14, 0xff0000));
    EXPECT_TRUE(expect_pixel(p, 55, 14, 0x00ff00));
    EXPECT_TRUE(expect_pixel(p, 44, 25, 0x0000ff));
    EXPECT_TRUE(expect_pixel(p, 55, 25, 0xffff00));
    EXPECT_TRUE(expect_pixel(p, 60, 30, 0xffffff));
    for (int x = 95; x < 200; x += 5)
        for (int y = 0; y < 100; y += 5)
            ASSERT_TRUE(expect_pixel(p, x, y, 0xffffff)) << x << "," << y;
    EXPECT_TRUE(expect_pixel(p, 5, 50, 0xffffff)) << "the oversized copy is not drawn";
}

TEST(ImagesX11, BitmapBlackOnWhite)
{
    const std::string pbm = "P1 3 2\n1 0 1\n0 1 0\n";
    qorgui::PBM_Image bitmap(bytesOf(pbm), int(pbm.size()));
    ASSERT_EQ(bitmap.w(), 3);
    DrawWindow window(100, 60, [&](DrawWindow& w) {
        clear(w, FL_BLUE);
        fl_color(FL_RED);
        qorgui::draw_picture(bitmap, 0, 10, 10, 3, 2);
        fl_color(FL_RED);
        qorgui::draw_picture(bitmap, 0, 30, 10, 30, 20);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const qortest::Picture p = qortest::read_window(window);
    const char* rows[] = {"#.#", ".#."};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t want = rows[y][x] == '#' ? 0x000000 : 0xffffff;
            EXPECT_TRUE(expect_pixel(p, 10 + x, 10 + y, want)) << x << "," << y;
            EXPECT_TRUE(expect_pixel(p, 30 + 10 * x + 5, 10 + 10 * y + 5, want))
                << "scaled " << x << "," << y;
        }
    EXPECT_TRUE(expect_pixel(p, 13, 10, 0x0000ff)) << "paper only under the bitmap";
    EXPECT_TRUE(expect_pixel(p, 61, 15, 0x0000ff));
}

// Two frames of 2 x 1: red then blue; each draw shows the frame asked for.
TEST(ImagesX11, AnimationShowsTheFrameAskedFor)
{
    qortest::GifPicture red, blue;
    red.width = blue.width = 2;
    red.height = blue.height = 1;
    red.pixels = {0, 0};
    blue.pixels = {1, 1};
    red.extensions = blue.extensions = qortest::graphicControl(1, 10);
    const std::string file = qortest::gifFile(2, 1, {{255, 0, 0}, {0, 0, 255}}, {red, blue});
    qorgui::Animated_GIF_Image gif(bytesOf(file), int(file.size()));
    ASSERT_EQ(gif.frame_count(), 2);
    int frame = 0;
    DrawWindow window(40, 20, [&](DrawWindow& w) {
        clear(w, FL_WHITE);
        qorgui::draw_picture(gif, frame, 5, 5, 2, 1);
        qorgui::draw_picture(gif, frame, 10, 5, 20, 10);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const std::uint32_t colours[] = {0xff0000, 0x0000ff, 0xff0000};
    for (int step = 0; step < 3; ++step) {
        frame = step % 2;
        ASSERT_TRUE(qortest::redraw_and_wait(window));
        const qortest::Picture p = qortest::read_window(window);
        EXPECT_TRUE(expect_pixel(p, 6, 5, colours[step])) << "step " << step;
        EXPECT_TRUE(expect_pixel(p, 20, 10, colours[step])) << "scaled, step " << step;
        EXPECT_EQ(gif.current_frame(), frame);
    }
}

// The warning icon of the dialogs over a grey ground: transparent corners, a dark mark inside a
// yellow sign.
TEST(ImagesX11, WarningIcon)
{
    qorgui::ImageCache cache;
    const auto icon =
        qorgui::load_cached_image(cache, qortest::sourcePath("tests/data/dialogs/icons/warning-32x32.png"));
    ASSERT_TRUE(icon);
    DrawWindow window(40, 40, [&](DrawWindow& w) {
        clear(w, fl_rgb_color(128, 128, 128));
        qorgui::draw_picture(*icon, 0, 4, 4, 32, 32);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const qortest::Picture p = qortest::read_window(window);
    EXPECT_TRUE(qortest::matches_golden(p, "tests/data/widgets/warning-icon.screen.png"));
}

} // namespace
