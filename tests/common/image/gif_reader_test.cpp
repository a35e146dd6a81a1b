// The GIF reader and the frame composer against giflib's and netpbm's tools and ImageMagick:
// fixtures made by gifbuild, giftool and pamtogif; every frame composed as `convert -coalesce`
// composes it; the first picture as giftopnm reads it; the rasters as DGifSlurp reads them;
// delays and disposal as giftext prints them. Hostile files are written byte by byte.
#include "common/image/gif_animation.h"
#include "common/image/gif_reader.h"
#include "gif_fixtures.h"
#include "gif_test_files.h"
#include "largest_allocation.h"
#include "made_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using qorhtml::GifAnimation;
using qorhtml::GifFrame;
using qorhtml::GifFrames;
using qorhtml::GifImage;
using qorhtml::matrix;
using qorhtml::PixelBuffer;
using qorhtml::RGBA;
using qortest::gifFile;
using qortest::GifPicture;

namespace {

using Fixture = qortest::GifFixture;

// Builds the list afresh on each call. A range-for over the result keeps that temporary alive for
// the loop, while a test that wants a single entry has to copy it out, as SteppingBackAndJumping
// does.
std::vector<Fixture> fixtures()
{
    return qortest::gifFixtures();
}

// Holds one folder of generated files for the whole suite, because running the external tools for
// each test would repeat the same work. The pointer is static, so every test sees the same folder,
// and each one asserts made() before it opens a path.
class GifFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { files_ = new qortest::MadeFiles(qortest::gifFixtureScript()); }
    static void TearDownTestSuite()
    {
        delete files_;
        // Cleared so that a repeated run of the suite in one process starts from null and not from
        // a dangling pointer.
        files_ = nullptr;
    }
    static std::string path(const Fixture& f) { return files_->path(f.file); }

    static qortest::MadeFiles* files_;
};

qortest::MadeFiles* GifFixtures::files_ = nullptr;

// Every frame equals ImageMagick's coalesced frame (see qortest::sameAsCoalesced).
TEST_F(GifFixtures, FramesComposeAsImageMagickCoalesces)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : fixtures()) {
        if (!f.coalesce)
            continue;
        // This test feeds the reader from memory; the tests below use the form that takes a path.
        const std::string bytes = qortest::readFile(path(f));
        GifImage gif;
        ASSERT_TRUE(qorhtml::readGIF(gif, bytes.data(), bytes.size())) << f.file;
        const RGBA background = gif.background;
        GifAnimation animation;
        ASSERT_TRUE(animation.load(gif)) << f.file;
        EXPECT_EQ(animation.frameCount(), f.frames) << f.file;
        EXPECT_EQ(animation.hasAlpha(), f.hasAlpha) << f.file;
        // The reference is taken once and read again after each selectFrame, so it relies on the
        // animation composing into the same canvas object.
        const PixelBuffer& canvas = animation.canvas();
        // Four bytes a pixel whatever the canvas uses, because convert's rgba: output carries
        // alpha even for an opaque picture. For the 4 x 3 dispose.gif a frame is 48 bytes and the
        // six frames are 288.
        const std::size_t frameBytes = std::size_t(canvas.width) * canvas.height * 4;
        const std::string magick =
            qortest::runCommand("/usr/bin/convert '" + path(f) + "' -coalesce -depth 8 rgba:-").out;
        // Has to hold before the pointer arithmetic below. It also catches a convert that failed
        // and printed nothing, or one that gave another number of frames.
        ASSERT_EQ(magick.size(), frameBytes * std::size_t(f.frames)) << f.file;
        for (int n = 0; n < f.frames; ++n) {
            animation.selectFrame(n);
            const auto* want =
                reinterpret_cast<const unsigned char*>(magick.data()) + frameBytes * std::size_t(n);
            for (unsigned y = 0; y < canvas.height; ++y)
                for (unsigned x = 0; x < canvas.width; ++x) {
                    // Row by row, four bytes a pixel: in a canvas 4 wide, pixel (1, 2) starts at
                    // (2 * 4 + 1) * 4 = 36. The canvas side goes through pixel(), since its own
                    // pixels may be 3 bytes.
                    const unsigned char* w = want + (std::size_t(y) * canvas.width + x) * 4;
                    ASSERT_TRUE(
                        qortest::sameAsCoalesced(canvas.pixel(x, y), canvas.bytesPerPixel, w, background))
                        << f.file << " frame " << n << " pixel " << x << "," << y;
                }
        }
    }
}

// Stepping back redraws from frame 0; a jump forward composes the frames between; both end
// on the canvas that stepping one frame at a time gives.
TEST_F(GifFixtures, SteppingBackAndJumping)
{
    ASSERT_TRUE(files_->made());
    // The first entry is dispose.gif, whose six frames use disposal 1, 3, 2, 0, 1 and 0, so
    // stepping back has to undo each kind. Reordering gifFixtures() would change what this test
    // covers.
    const Fixture f = fixtures()[0];
    GifImage gif;
    ASSERT_TRUE(qorhtml::readGIF(gif, path(f)));
    std::vector<std::vector<unsigned char>> stepped;
    GifAnimation one;
    ASSERT_TRUE(one.load(gif));
    // Records a copy of the canvas after every single step; these copies are the reference for the
    // jumps and the steps back.
    for (int n = 0; n < one.frameCount(); ++n) {
        one.selectFrame(n);
        stepped.push_back(one.canvas().data);
    }
    one.selectFrame(0);
    EXPECT_EQ(one.canvas().data, stepped[0]);
    // Compared at the end, after many redraws in both directions, to show that none of them
    // reallocated the pixel buffer.
    const unsigned char* before = one.canvas().data.data();
    for (int n = 1; n < one.frameCount(); ++n) {
        // A fresh animation for each n, so that selectFrame(n) starts from the state load leaves
        // and has to compose frames 1 to n - 1 on the way.
        GifAnimation jump;
        ASSERT_TRUE(jump.load(gif));
        jump.selectFrame(n);
        EXPECT_EQ(jump.canvas().data, stepped[std::size_t(n)]) << "jump to " << n;
        // For n = 3 this goes to 3, back to 2 and to 3 again. Ending on n makes the next round's
        // first call a plain single step.
        one.selectFrame(n);
        one.selectFrame(n - 1);
        EXPECT_EQ(one.canvas().data, stepped[std::size_t(n - 1)]) << "back to " << n - 1;
        one.selectFrame(n);
    }
    EXPECT_EQ(one.canvas().data.data(), before) << "the canvas stays at one address";
    // Neither index exists in a list of six. The loop left frame 5 current and it must still be
    // current: wrapping 99 round to 3, or taking -1 as 0, would fail here.
    one.selectFrame(99);
    one.selectFrame(-1);
    EXPECT_EQ(one.currentFrame(), one.frameCount() - 1);
}

// Delays and disposal methods as giftext prints them; the loop count, the 100 ms default of
// endless animations without delays, and a single frame without a frame list.
TEST_F(GifFixtures, TimingAsGiftextPrintsIt)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : fixtures()) {
        GifImage gif;
        ASSERT_TRUE(qorhtml::readGIF(gif, path(f))) << f.file;
        EXPECT_EQ(gif.loopCount, f.loopCount) << f.file;
        ASSERT_EQ(int(gif.frames.size()), f.frames) << f.file;
        std::istringstream text(qortest::runCommand("giftext '" + path(f) + "'").out);
        std::vector<int> delays(gif.frames.size(), 0), disposals(gif.frames.size(), 0);
        // Values of the latest graphic control, held until the image line that follows it, since
        // giftext prints records in file order.
        int image = 0, delay = 0, disposal = 0;
        for (std::string line; std::getline(text, line);) {
            if (line.find("DelayTime:") != std::string::npos)
                delay = std::stoi(line.substr(line.find(':') + 1));
            if (line.find("Disposal Mode:") != std::string::npos)
                disposal = std::stoi(line.substr(line.find(':') + 1));
            if (line.rfind("Image #", 0) == 0) {
                // GIF stores delays in hundredths of a second and the reader gives milliseconds:
                // the 10 of dispose.gif's first frame becomes 100.
                delays[std::size_t(image)] = delay * 10;
                disposals[std::size_t(image)] = disposal;
                // Reset so that a picture without a control of its own expects 0 and does not
                // inherit the values of the one before.
                delay = disposal = 0;
                ++image;
            }
        }
        for (std::size_t i = 0; i < gif.frames.size(); ++i) {
            EXPECT_EQ(gif.frames[i].delay, delays[i]) << f.file << " frame " << i;
            EXPECT_EQ(gif.frames[i].disposal, disposals[i]) << f.file << " frame " << i;
        }
        GifAnimation animation;
        ASSERT_TRUE(animation.load(gif));
        EXPECT_EQ(animation.loopCount(), f.loopCount);
        // With a single picture, selecting frame 1, which does not exist, and then frame 0 must
        // leave the canvas as load made it.
        if (f.frames == 1) {
            EXPECT_EQ(animation.frameCount(), 1);
            EXPECT_EQ(animation.frameDelay(), 0);
            const std::vector<unsigned char> shown = animation.canvas().data;
            animation.selectFrame(1);
            animation.selectFrame(0);
            EXPECT_EQ(animation.canvas().data, shown);
        } else {
            // Only load has run, so frameDelay is the first frame's. For loop0.gif all delays are
            // 0 and the loop is endless, which gives 100; noloop.gif and loop1000.gif also lack
            // delays but end, so they stay at 0. In offset.gif only the first frame lacks a delay,
            // and it stays at 0 too.
            const bool noDelays = std::all_of(delays.begin(), delays.end(), [](int d) { return d == 0; });
            EXPECT_EQ(animation.frameDelay(), noDelays && f.loopCount == 0 ? 100 : delays[0]) << f.file;
        }
    }
}

// Frame by frame the colour indices equal the raster DGifSlurp reads (and de-interlaces itself).
TEST_F(GifFixtures, RastersAsDGifSlurpReadsThem)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : fixtures()) {
        GifImage gif;
        ASSERT_TRUE(qorhtml::readGIF(gif, path(f))) << f.file;
        int error = 0;
        GifFileType* slurped = DGifOpenFileName(path(f).c_str(), &error);
        ASSERT_NE(slurped, nullptr);
        // DGifSlurp reads the whole file into SavedImages, which belong to the handle until
        // DGifCloseFile frees them; the comparison therefore has to come before the close.
        ASSERT_EQ(DGifSlurp(slurped), GIF_OK) << f.file;
        ASSERT_EQ(slurped->ImageCount, int(gif.frames.size())) << f.file;
        for (int i = 0; i < slurped->ImageCount; ++i) {
            const SavedImage& s = slurped->SavedImages[i];
            const GifFrame& frame = gif.frames[std::size_t(i)];
            EXPECT_EQ(frame.left, s.ImageDesc.Left);
            EXPECT_EQ(frame.top, s.ImageDesc.Top);
            // Width and height are asserted, not just expected, because the raster comparison
            // reads width x height bytes from both buffers.
            ASSERT_EQ(int(frame.pixels.width()), s.ImageDesc.Width) << f.file << " frame " << i;
            ASSERT_EQ(int(frame.pixels.height()), s.ImageDesc.Height) << f.file << " frame " << i;
            // Compared as hex text so that a mismatch prints readable indices.
            EXPECT_EQ(
                qortest::hexBytes(frame.pixels.data(), std::size_t(s.ImageDesc.Width) * s.ImageDesc.Height),
                qortest::hexBytes(s.RasterBits, std::size_t(s.ImageDesc.Width) * s.ImageDesc.Height))
                << f.file << " frame " << i;
        }
        DGifCloseFile(slurped, &error);
    }
}

// The first picture at its own size equals giftopnm's, transparent pixels all zero.
TEST_F(GifFixtures, FirstPictureAsGiftopnmReadsIt)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : fixtures()) {
        // One file name serves all fixtures: each turn overwrites the bitmap and reads it back
        // before the next.
        const std::string alpha = files_->path("alpha.pbm");
        // The second pamtable runs only after the pipeline has ended, when giftopnm has finished
        // writing the alpha file. The output is thus the picture's samples followed by the alpha
        // samples.
        const std::string table = qortest::runCommand("giftopnm -alphaout='" + alpha + "' '" + path(f) +
                                                      "' 2>/dev/null | pamtable && pamtable '" + alpha + "'")
                                      .out;
        // pamtable separates pixels with bars; with those turned into spaces the text is a plain
        // run of integers that the loop below can read to the end.
        std::istringstream in(std::regex_replace(table, std::regex("\\|"), " "));
        std::vector<int> values;
        for (int v; in >> v;)
            values.push_back(v);
        matrix<RGBA> image;
        const std::string bytes = qortest::readFile(path(f));
        ASSERT_TRUE(qorhtml::readGIF(image, bytes.data(), bytes.size())) << f.file;
        const std::size_t n = std::size_t(image.width()) * image.height();
        // giftopnm writes a grey picture as PGM, any other as PPM, then the alpha bitmap
        const std::size_t channels = n ? values.size() / n - 1 : 0;
        // The alpha bitmap adds one value a pixel, hence the - 1 above: single.gif has 6 pixels
        // and 18 + 6 values, so 24 / 6 - 1 = 3 channels, while the grey 3 x 11 ramp has 66 values
        // for 33 pixels, so 1. Comparing the product rejects a remainder lost in the division.
        ASSERT_TRUE(n > 0 && (channels == 1 || channels == 3) && values.size() == n * (channels + 1))
            << f.file;
        for (std::size_t i = 0; i < n; ++i) {
            // The alpha values start after all colour samples, at channels * n.
            const bool opaque = values[channels * n + i] != 0;
            auto sample = [&](std::size_t c) {
                // With one channel c % 1 is 0, so red, green and blue all take the grey sample;
                // with three it is c itself.
                return static_cast<unsigned char>(values[channels * i + c % channels]);
            };
            const RGBA want = opaque ? RGBA{sample(0), sample(1), sample(2), 255} : RGBA{};
            ASSERT_EQ(image.data()[i], want) << f.file << " pixel " << i;
        }
        matrix<RGBA> fromFile;
        ASSERT_TRUE(qorhtml::readGIF(fromFile, path(f)));
        EXPECT_EQ(qortest::hexBytes(fromFile.data(), n * 4), qortest::hexBytes(image.data(), n * 4));
    }
}

// ---- files written byte by byte ----------------------------------------------------------

const std::vector<qortest::GifColour> kTwo = {{255, 0, 0}, {0, 0, 255}};

// Width and height are only what the descriptor will claim. They are not checked against the
// number of pixels, which lets the tests below build short rasters and enormous claims from a few
// indices.
GifPicture pictureOf(int w, int h, std::vector<unsigned char> pixels, int left = 0, int top = 0)
{
    GifPicture p;
    p.left = left;
    p.top = top;
    p.width = w;
    p.height = h;
    p.pixels = std::move(pixels);
    return p;
}

// An index at or beyond the colour table is transparent, on both sides.
TEST(GifReader, IndexBeyondTheTableIsTransparent)
{
    // The table has two entries, so index 200 lies beyond it while the default code size of 8 can
    // still carry it. Index 1 is the blue entry and shows that the neighbour is unaffected.
    const std::string file = gifFile(2, 1, kTwo, {pictureOf(2, 1, {200, 1})});
    matrix<RGBA> first;
    ASSERT_TRUE(qorhtml::readGIF(first, file.data(), file.size()));
    EXPECT_EQ(first.at(0, 0), RGBA{});
    EXPECT_EQ(first.at(1, 0), (RGBA{0, 0, 255, 255}));
    GifImage gif;
    ASSERT_TRUE(qorhtml::readGIF(gif, file.data(), file.size()));
    // The file has no graphic control, so the flag can only come from the index beyond the table;
    // it is what makes the canvas need alpha.
    EXPECT_TRUE(gif.frames[0].transparent);
    GifAnimation animation;
    ASSERT_TRUE(animation.load(gif));
    ASSERT_TRUE(animation.hasAlpha());
    EXPECT_EQ(animation.canvas().pixel(0, 0)[3], 0);
    EXPECT_EQ(qortest::hexBytes(animation.canvas().pixel(1, 0), 4), "0000ffff");
}

// Where the file is sound giflib-wise but odd: what is read, and what DGifSlurp would say.
TEST(GifReader, RecordCases)
{
    GifPicture gce = pictureOf(1, 1, {1});
    // The length is passed because the bytes include a zero, at which a plain literal would end.
    // The flag byte 0x09 asks for disposal 2 and a transparent index, which the checks after the
    // loop expect to be ignored.
    gce.extensions = std::string("\x21\xF9\x02\x09\x05\x00", 6); // a graphic control of 2 bytes
    GifPicture beyond = pictureOf(2, 2, {0, 1, 1, 0}, 100, 100);
    // Disposal 2 on a frame at 100,100 of a 2 x 2 screen: both the drawing and the later clearing
    // fall wholly outside the canvas.
    beyond.extensions = qortest::graphicControl(2, 1);
    GifPicture noLocal = pictureOf(1, 1, {0});
    GifPicture local = pictureOf(1, 1, {1});
    local.localMap = {{1, 2, 3}, {4, 5, 6}};
    // Claims 16 pixels but supplies three indices and then an end code.
    GifPicture cut = pictureOf(4, 4, {1, 1, 1});
    GifPicture zeroWide = pictureOf(0, 1, {});
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        int frames;
    };
    // The checks after the loop address entries 1, 3, 4 and 5 by position, so a new case belongs
    // at the end or those numbers must be changed with it.
    const Case cases[] = {
        {"an empty comment before the picture",
         gifFile(1, 1, kTwo, {pictureOf(1, 1, {1})}, 0, std::string("\x21\xFE\x00", 3)), true, 1},
        {"a short graphic control counts as none", gifFile(1, 1, kTwo, {gce}), true, 1},
        {"a frame outside the screen", gifFile(2, 2, kTwo, {pictureOf(2, 2, {0, 1, 1, 0}), beyond}), true, 2},
        {"no global table, a local one", gifFile(1, 1, {}, {local}), true, 1},
        {"no table at all", gifFile(1, 1, {}, {noLocal}), true, 1},
        {"the loop extension after a comment",
         gifFile(1, 1, kTwo, {pictureOf(1, 1, {1})}, 0,
                 std::string("\x21\xFE\x01x\x00", 5) + qortest::loopExtension(7)),
         true, 1},
        {"no trailer", gifFile(1, 1, kTwo, {pictureOf(1, 1, {1})}, 0, "", false), false, 0},
        {"raster cut short", gifFile(4, 4, kTwo, {cut}), false, 0},
        {"a picture of width 0", gifFile(1, 1, kTwo, {zeroWide}), false, 0},
        {"no picture", gifFile(1, 1, kTwo, {}), false, 0},
        {"an unknown record", gifFile(1, 1, kTwo, {pictureOf(1, 1, {1})}, 0, "", false) + "x", false, 0},
        {"header only", "GIF89a", false, 0},
        {"nothing", "", false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        GifImage gif;
        EXPECT_EQ(qorhtml::readGIF(gif, c.file.data(), c.file.size()), c.ok)
            << "case " << i << ": " << c.what;
        // A refused file expects 0 frames, even where a complete picture came before the fault, as
        // in the case without a trailer.
        EXPECT_EQ(int(gif.frames.size()), c.frames) << "case " << i << ": " << c.what;
        if (!c.ok)
            continue;
        GifAnimation animation;
        EXPECT_TRUE(animation.load(gif)) << "case " << i;
        // Going from the last frame down to 0 makes the animation both jump ahead and redraw from
        // the start, including for the frame outside the screen and the one without a table.
        for (int n = animation.frameCount() - 1; n >= 0; --n)
            animation.selectFrame(n);
    }
    // what the odd cases give
    GifImage gif;
    // The same object is read into again and again, so each group of checks concerns the latest
    // file only.
    ASSERT_TRUE(qorhtml::readGIF(gif, cases[1].file.data(), cases[1].file.size()));
    EXPECT_EQ(gif.frames[0].delay, 0);
    EXPECT_EQ(gif.frames[0].transparentIndex, -1);
    ASSERT_TRUE(qorhtml::readGIF(gif, cases[4].file.data(), cases[4].file.size()));
    // Without any table the reader still lists the frame, but marks it with delay -1 and an empty
    // raster.
    EXPECT_EQ(gif.frames[0].delay, -1);
    EXPECT_EQ(gif.frames[0].pixels.width(), 0u);
    matrix<RGBA> first;
    EXPECT_FALSE(qorhtml::readGIF(first, cases[4].file.data(), cases[4].file.size()))
        << "the printer needs a table";
    // Index 1 of the local table is 4, 5, 6; there is no global table it could have come from.
    ASSERT_TRUE(qorhtml::readGIF(first, cases[3].file.data(), cases[3].file.size()));
    EXPECT_EQ(first.at(0, 0), (RGBA{4, 5, 6, 255}));
    ASSERT_TRUE(qorhtml::readGIF(gif, cases[5].file.data(), cases[5].file.size()));
    EXPECT_EQ(gif.loopCount, 7);
}

// Sizes past the bounds are refused before any raster is allocated.
TEST(GifReader, HostileSizesAllocateNothingLarge)
{
    GifPicture huge = pictureOf(65535, 65535, {1, 1, 1, 1});
    // 4097 x 4096 is one column more than the 4096 x 4096 frames that the next test expects to be
    // accepted.
    GifPicture wide = pictureOf(4097, 4096, {1});
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"a 65535 x 65535 screen", gifFile(65535, 65535, kTwo, {pictureOf(1, 1, {1})})},
        {"a picture claiming 65535 x 65535", gifFile(1, 1, kTwo, {huge})},
        {"a picture of 4097 x 4096", gifFile(1, 1, kTwo, {wide})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Created after the files are built, so their strings do not count, and kept alive across
        // both readers, so that the limit below covers the two together.
        qortest::LargestAllocation probe;
        GifImage gif;
        EXPECT_FALSE(qorhtml::readGIF(gif, cases[i].file.data(), cases[i].file.size())) << "case " << i;
        matrix<RGBA> first;
        EXPECT_FALSE(qorhtml::readGIF(first, cases[i].file.data(), cases[i].file.size())) << "case " << i;
        // 1 MiB is far below what the smallest of the claims would need: 4097 x 4096 at one byte a
        // pixel is over 16 million bytes.
        EXPECT_LT(probe.bytes(), 1u << 20) << "case " << i << ": " << cases[i].what;
    }
}

// Four frames of 4096 x 4096 fill the 64 M pixels frames may have together; one pixel more
// fails. The frame is pamtogif's (one colour compresses to a few kilobytes), repeated.
TEST(GifReader, FramesTogetherAtMost64MPixels)
{
    const std::string big = qortest::runCommand("pbmmake -white 4096 4096 | pamtogif 2>/dev/null").out;
    ASSERT_GT(big.size(), 13u);
    // The signature and screen descriptor take 13 bytes. Byte 10 tells whether a global table
    // follows and how long it is: with size bits 0 it is 3 << 1 = 6 bytes, so the picture starts
    // at 19.
    const std::size_t start = 13 + (big[10] & 0x80 ? 3u << ((big[10] & 7) + 1) : 0u);
    ASSERT_EQ(big[start], ',') << "a picture right after the header";
    ASSERT_EQ(big.back(), ';');
    const std::string header = big.substr(0, start);
    // From the comma up to, but without, the trailer, so that copies can be put one after another.
    const std::string frame = big.substr(start, big.size() - 1 - start);
    const std::string one = gifFile(1, 1, kTwo, {pictureOf(1, 1, {1})});
    // Skips 13 bytes of header and the 6 bytes of the two-colour table, and drops the trailer,
    // leaving a picture of one pixel.
    const std::string onePicture = one.substr(13 + 6, one.size() - 1 - 13 - 6);
    // 4 * 4096 * 4096 = 67,108,864 pixels, which is exactly 64 * 1,048,576; the other file has one
    // more.
    const std::string full = header + frame + frame + frame + frame + ";";
    const std::string over = header + frame + frame + frame + frame + onePicture + ";";
    GifImage gif;
    // Only the first frame is kept, which spares the test the memory for the rest. The second
    // check shows that skipped frames still count towards the total.
    ASSERT_TRUE(qorhtml::readGIF(gif, full.data(), full.size(), GifFrames::First));
    EXPECT_EQ(gif.frames.size(), 1u);
    EXPECT_FALSE(qorhtml::readGIF(gif, over.data(), over.size(), GifFrames::First));
}

} // namespace
