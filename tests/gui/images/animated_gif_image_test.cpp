// Animated_GIF_Image on giflib's fixtures: every frame the toolkit sees (width, height, depth and
// the pixel array) equals ImageMagick's `-coalesce` frame; stepping back recomposes from frame 0 on
// the same array; delays, loop counts and the 100 ms rule; an index beyond the colour table is
// transparent; sizes past the limits give the empty image without allocating the raster.
#include "common/image/gif_fixtures.h"
#include "common/image/gif_reader.h"
#include "common/image/gif_test_files.h"
#include "common/image/largest_allocation.h"
#include "common/image/made_files.h"
#include "gui/images/animated_gif_image.h"
#include "picture_bytes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qorgui::Animated_GIF_Image;
using qortest::gifFile;
using qortest::GifFixture;
using qortest::GifPicture;

namespace {

using qortest::bytesOf;
using qortest::pixelsOf;

// giflib's fixtures, made once for the suite.
std::string path(const std::string& file)
{
    static const qortest::MadeFiles made(qortest::gifFixtureScript());
    return made.made() ? made.path(file) : std::string();
}

TEST(GifImageFixtures, FramesAsImageMagickCoalescesThem)
{
    ASSERT_FALSE(path("").empty()) << "fixtures made";
    for (const GifFixture& f : qortest::gifFixtures()) {
        const std::string bytes = qortest::readFile(path(f.file));
        Animated_GIF_Image fromFile(path(f.file).c_str());
        Animated_GIF_Image image(bytesOf(bytes), int(bytes.size()));
        ASSERT_GT(image.w(), 0) << f.file;
        EXPECT_EQ(image.frame_count(), f.frames) << f.file;
        EXPECT_EQ(image.loop_count(), f.loopCount) << f.file;
        EXPECT_EQ(image.has_alpha(), f.hasAlpha) << f.file;
        EXPECT_EQ(image.d(), f.hasAlpha ? 4 : 3) << f.file;
        EXPECT_EQ(image.ld(), 0) << f.file;
        EXPECT_EQ(pixelsOf(fromFile), pixelsOf(image)) << f.file;
        if (!f.coalesce)
            continue;
        qorhtml::GifImage gif;
        ASSERT_TRUE(qorhtml::readGIF(gif, path(f.file)));
        const std::size_t frameBytes = std::size_t(image.w()) * image.h() * 4;
        const std::string magick =
            qortest::runCommand("/usr/bin/convert '" + path(f.file) + "' -coalesce -depth 8 rgba:-").out;
        ASSERT_EQ(magick.size(), frameBytes * std::size_t(f.frames)) << f.file;
        const unsigned char* array = image.array;
        for (int n = 0; n < f.frames; ++n) {
            image.select_frame(n);
            ASSERT_EQ(image.current_frame(), n);
            ASSERT_EQ(image.array, array) << "the canvas stays at one address";
            const auto* want = bytesOf(magick) + frameBytes * std::size_t(n);
            for (int y = 0; y < image.h(); ++y)
                for (int x = 0; x < image.w(); ++x) {
                    const std::size_t at = std::size_t(y) * std::size_t(image.w()) + std::size_t(x);
                    ASSERT_TRUE(qortest::sameAsCoalesced(image.array + at * std::size_t(image.d()),
                                                         unsigned(image.d()), want + at * 4, gif.background))
                        << f.file << " frame " << n << " pixel " << x << "," << y;
                }
        }
    }
}

// Stepping back redraws from frame 0; a jump composes the frames between; the wrap from the
// last frame shows frame 0 as it was first shown.
TEST(GifImageFixtures, SteppingBackRecomposesFromFrameZero)
{
    ASSERT_FALSE(path("").empty()) << "fixtures made";
    const std::string file = path("dispose.gif");
    Animated_GIF_Image image(file.c_str());
    ASSERT_EQ(image.frame_count(), 6);
    std::vector<std::string> stepped;
    for (int n = 0; n < image.frame_count(); ++n) {
        image.select_frame(n);
        stepped.push_back(pixelsOf(image));
    }
    image.select_frame(0);
    EXPECT_EQ(pixelsOf(image), stepped[0]) << "the wrap";
    for (int n = 1; n < image.frame_count(); ++n) {
        Animated_GIF_Image jump(file.c_str());
        jump.select_frame(n);
        EXPECT_EQ(pixelsOf(jump), stepped[std::size_t(n)]) << "jump to " << n;
        image.select_frame(n);
        image.select_frame(n - 1);
        EXPECT_EQ(pixelsOf(image), stepped[std::size_t(n - 1)]) << "back to " << n - 1;
        image.select_frame(n);
    }
    image.select_frame(6);
    image.select_frame(-1);
    EXPECT_EQ(image.current_frame(), 5) << "frames outside the animation are not selected";
}

// Delays in milliseconds of the frame the canvas shows; endless animations without delays get
// 100 ms, the same frames without the loop extension keep 0 and play once; the count is the
// picture's to change.
TEST(GifImageFixtures, DelaysAndLoopCounts)
{
    ASSERT_FALSE(path("").empty()) << "fixtures made";
    struct Case {
        const char* file;
        std::vector<int> delays;
        int loops;
    };
    const Case cases[] = {
        {"dispose.gif", {100, 200, 300, 400, 500, 600}, 3},
        {"loop0.gif", {100, 100, 100}, 0},
        {"noloop.gif", {0, 0, 0}, 1},
        {"loop1000.gif", {0, 0, 0}, 1000},
        {"single.gif", {0}, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Animated_GIF_Image image(path(c.file).c_str());
        ASSERT_EQ(image.frame_count(), int(c.delays.size())) << "case " << i;
        EXPECT_EQ(image.loop_count(), c.loops) << "case " << i;
        for (int n = 0; n < image.frame_count(); ++n) {
            image.select_frame(n);
            EXPECT_EQ(image.frame_delay(), c.delays[std::size_t(n)]) << "case " << i << " frame " << n;
        }
        image.set_loop_count(c.loops + 1);
        EXPECT_EQ(image.loop_count(), c.loops + 1) << "case " << i;
    }
    // a single frame has no frame list: selecting does nothing
    Animated_GIF_Image single(path("single.gif").c_str());
    const std::string shown = pixelsOf(single);
    single.select_frame(1);
    single.select_frame(0);
    EXPECT_EQ(single.current_frame(), 0);
    EXPECT_EQ(pixelsOf(single), shown);
}

// An index at or beyond the colour table is transparent: the canvas keeps its background there.
TEST(GifImage, IndexBeyondThePaletteIsTransparent)
{
    GifPicture p;
    p.width = 2;
    p.height = 1;
    p.pixels = {200, 1};
    const std::string file = gifFile(2, 1, {{255, 0, 0}, {0, 0, 255}}, {p});
    Animated_GIF_Image image(bytesOf(file), int(file.size()));
    ASSERT_EQ(image.w(), 2);
    ASSERT_TRUE(image.has_alpha());
    EXPECT_EQ(image.array[3], 0) << "the canvas shows its background, transparent";
    EXPECT_EQ(qortest::hexBytes(image.array + 4, 4), "0000ffff");
}

// What giflib cannot read through, and nothing at all, give the empty image; so do sizes past
// the limits, without the raster ever being allocated.
TEST(GifImage, UnreadableAndHugeGiveTheEmptyImage)
{
    GifPicture one;
    one.width = one.height = 1;
    one.pixels = {1};
    GifPicture huge = one;
    huge.width = huge.height = 65535;
    const std::vector<qortest::GifColour> two = {{255, 0, 0}, {0, 0, 255}};
    const std::string sound = gifFile(1, 1, two, {one});
    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"a 65535 x 65535 screen", gifFile(65535, 65535, two, {one})},
        {"a tiny picture claiming 65535 x 65535", gifFile(1, 1, two, {huge})},
        {"no trailer", sound.substr(0, sound.size() - 1)},
        {"no picture", gifFile(1, 1, two, {})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qortest::LargestAllocation probe;
        Animated_GIF_Image image(bytesOf(cases[i].data), int(cases[i].data.size()));
        EXPECT_EQ(image.w(), 0) << "case " << i << ": " << cases[i].what;
        EXPECT_EQ(image.h(), 0) << "case " << i << ": " << cases[i].what;
        EXPECT_EQ(image.array, nullptr) << "case " << i;
        EXPECT_LT(probe.bytes(), 1u << 20) << "case " << i << ": " << cases[i].what;
    }
    EXPECT_EQ(Animated_GIF_Image(bytesOf(sound), 0).w(), 0);
    EXPECT_EQ(Animated_GIF_Image(nullptr, 5).w(), 0);
    EXPECT_EQ(Animated_GIF_Image("/nonexistent/picture.gif").w(), 0);
    EXPECT_EQ(Animated_GIF_Image(static_cast<const char*>(nullptr)).w(), 0);
    EXPECT_EQ(Animated_GIF_Image(bytesOf(sound), int(sound.size())).w(), 1) << "the sound file itself";
}

} // namespace
