// The image element's rules without a display: the laid-out size, the scaled-copy guard, and the
// frame timer's decisions on a shared picture (loop counts counted down on the picture, the
// period read from the frame last drawn).
#include "common/image/gif_fixtures.h"
#include "common/image/gif_test_files.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/image_element.h"
#include "gui/images/pam_image.h"
#include "picture_bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using qorgui::Animated_GIF_Image;
using qorgui::FrameStep;
using qorgui::next_frame;
using qortest::bytesOf;
using qortest::GifPicture;

namespace {

// Frames of 1 x 1 pixel with the given delays (in 10 ms units), and a loop extension unless
// loops is -1.
std::string animation(const std::vector<int>& delays, int loops)
{
    std::vector<GifPicture> frames;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        GifPicture p;
        p.width = p.height = 1;
        p.pixels = {static_cast<unsigned char>(i % 2)};
        p.extensions = qortest::graphicControl(1, delays[i]);
        frames.push_back(p);
    }
    return qortest::gifFile(1, 1, {{255, 0, 0}, {0, 0, 255}}, frames, 0,
                            loops >= 0 ? qortest::loopExtension(loops) : std::string());
}

struct Shown {
    explicit Shown(const std::string& file) : bytes(file), image(bytesOf(bytes), int(bytes.size())) {}
    std::string bytes;
    Animated_GIF_Image image;
};

TEST(ImageElement, LaidOutExtent)
{
    struct Case {
        int laidOut, natural;
        float zoom;
        int want;
    };
    const Case cases[] = {
        {-1, 101, 1.5f, 152},
        {-1, 101, 1.0f, 101},
        {-1, 3, 0.5f, 2},
        {-1, 0, 2.0f, 0},
        {0, 101, 1.5f, 0},
        {40, 101, 1.5f, 40},
        {-1, INT_MAX, 2.0f, INT_MAX},
        {-1, 5, NAN, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::image_extent(cases[i].laidOut, cases[i].natural, cases[i].zoom), cases[i].want)
            << "case " << i;
}

TEST(ImageElement, ScaledCopyGuard)
{
    struct Case {
        int w, h, screenW, screenH;
        bool fits;
    };
    const Case cases[] = {
        {1024, 1536, 1024, 768, true},
        {1025, 1536, 1024, 768, false},
        {100000, 100000, 1024, 768, false},
        {65536, 65536, 65536, 65536, true},
        {INT_MAX, INT_MAX, 1024, 768, false},
        {0, 10, 1024, 768, false},
        {10, 0, 1024, 768, false},
        {-5, -5, 1024, 768, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(qorgui::scaled_copy_fits(c.w, c.h, c.screenW, c.screenH), c.fits) << "case " << i;
    }
}

// Only an animated GIF of more than one frame arms a timer.
TEST(ImageElement, WhatAnimates)
{
    Shown three(animation({1, 1, 1}, -1));
    Shown single(animation({1}, 0));
    const std::string pgm = "P5 1 1 255\n\x07";
    qorgui::PAM_Image still(bytesOf(pgm), int(pgm.size()));
    EXPECT_EQ(qorgui::animation_of(&three.image), &three.image);
    EXPECT_EQ(qorgui::animation_of(&single.image), nullptr);
    EXPECT_EQ(qorgui::animation_of(&still), nullptr);
    EXPECT_EQ(qorgui::animation_of(nullptr), nullptr);
}

// Three frames without a loop extension play once and stay on frame 2.
TEST(ImageElement, LoopCountOneStopsOnTheLastFrame)
{
    Shown gif(animation({2, 3, 4}, -1));
    EXPECT_DOUBLE_EQ(qorgui::start_animation(gif.image), 0.02);
    std::vector<int> frames;
    int frame = 0;
    for (int tick = 0; tick < 5; ++tick) {
        const FrameStep step = next_frame(gif.image, frame);
        frame = step.frame;
        frames.push_back(frame);
        if (!step.rearm)
            break;
        gif.image.select_frame(frame); // the element draws the new frame
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(gif.image.loop_count(), 1);
}

// A count of 3 runs three passes; two elements sharing the picture count down the same number,
// and the second continues where the first left the count. A count of 0 loops for ever.
TEST(ImageElement, LoopsCountedDownOnTheSharedPicture)
{
    Shown gif(animation({1, 1}, 3));
    int a = 0, b = 0;
    std::vector<int> counts;
    for (int tick = 0; tick < 3; ++tick) {
        a = next_frame(gif.image, a).frame; // element a: to 1, then wraps
        b = next_frame(gif.image, b).frame;
        counts.push_back(gif.image.loop_count());
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 1, 1})) << "each wrap of either element counts";
    const FrameStep lastA = next_frame(gif.image, a);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(lastA.rearm) << "the count reached 1: a stops on its last frame";
    EXPECT_EQ(lastA.frame, 1);

    Shown endless(animation({1, 1}, 0));
    int frame = 0;
    for (int tick = 0; tick < 1000; ++tick) {
        const FrameStep step = next_frame(endless.image, frame);
        ASSERT_TRUE(step.rearm) << "tick " << tick;
        frame = step.frame;
    }
    EXPECT_EQ(endless.image.loop_count(), 0);
}

// The next period is the delay of the frame the picture shows, the one last drawn, not of the
// frame just chosen; the 100 ms rule of endless animations without delays; a frame without a
// colour table (delay -1) runs at once.
TEST(ImageElement, PeriodOfTheFrameLastDrawn)
{
    Shown gif(animation({5, 30, 70}, 0));
    EXPECT_DOUBLE_EQ(qorgui::start_animation(gif.image), 0.05);
    FrameStep step = next_frame(gif.image, 0);
    EXPECT_EQ(step.frame, 1);
    EXPECT_DOUBLE_EQ(step.seconds, 0.05) << "frame 1 is not drawn yet";
    gif.image.select_frame(1);
    step = next_frame(gif.image, 1);
    EXPECT_DOUBLE_EQ(step.seconds, 0.3);
    // hidden: the timer runs on, the picture stays on its frame
    step = next_frame(gif.image, step.frame);
    EXPECT_EQ(step.frame, 0);
    EXPECT_DOUBLE_EQ(step.seconds, 0.3);

    Shown zero(animation({0, 0}, 0));
    EXPECT_DOUBLE_EQ(qorgui::start_animation(zero.image), 0.1);

    GifPicture noTable;
    noTable.width = noTable.height = 1;
    noTable.pixels = {0};
    GifPicture local = noTable;
    local.localMap = {{1, 2, 3}};
    local.extensions = qortest::graphicControl(1, 0);
    const std::string file = qortest::gifFile(1, 1, {}, {noTable, local}, 0, qortest::loopExtension(0));
    Animated_GIF_Image odd(bytesOf(file), int(file.size()));
    ASSERT_EQ(odd.frame_count(), 2);
    EXPECT_EQ(odd.frame_delay(), -1);
    EXPECT_DOUBLE_EQ(qorgui::start_animation(odd), 0.0);
}

} // namespace
