/*
 * Checks the way of a printed picture from its reference to black dots on a band. Files and data
 * URLs go through PrintedImages and are compared with the tools' decoding or with pixels written
 * out by hand, then the cache is examined by its keys and stored entries. The later tests scale
 * small pictures and draw them through HtmlImage on a BandCanvas. Allocation probes around loading
 * and drawing hold memory down for huge sizes. The tests share only the fixture files; each makes
 * its own images and canvas.
 */
#include "prt/printed_images.h"

#include "common/image/gif_test_files.h"
#include "common/image/largest_allocation.h"
#include "common/image/made_files.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_canvas.h"
#include "prt/band_test_support.h"
#include "prt/html_image.h"
#include "prt/picture_oracle.h"
#include "prt/scale_nearest.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;
using qorhtml::RGBA;

using test::dataUrl;

constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kWhite{255, 255, 255, 255};

// The fixtures every case below reads, made once by netpbm and giflib's tools.
const qortest::MadeFiles& fixtures()
{
    // The static object runs the script on the first call and keeps its files for later callers.
    // Lines run in order and read files made above them, so ramp.pgm has to come before
    // ramp15.pgm. In ga.pam and rgba.pam the last plane, g.pgm, serves as alpha.
    static const qortest::MadeFiles files(R"(
pbmmake -g 13 5 > gray_raw.pbm
pnmtoplainpnm < gray_raw.pbm > gray_plain.pbm
pgmramp -lr 17 3 > ramp.pgm
pnmtoplainpnm < ramp.pgm > ramp_plain.pgm
pamdepth 15 < ramp.pgm > ramp15.pgm
pnmtoplainpnm < ramp15.pgm > ramp15_plain.pgm
pamdepth 65535 < ramp.pgm > ramp16.pgm
pnmtoplainpnm < ramp16.pgm > ramp16_plain.pgm
pgmramp -lr 9 4 > r.pgm
pgmramp -tb 9 4 > g.pgm
pgmramp -diagonal 9 4 > b.pgm
rgb3toppm r.pgm g.pgm b.pgm > rgb.ppm
pnmtoplainpnm < rgb.ppm > rgb_plain.ppm
pamdepth 1000 < rgb.ppm > rgb1000.ppm
pnmtoplainpnm < rgb1000.ppm > rgb1000_plain.ppm
pamtopam < ramp.pgm > grey.pam
pamtopam < rgb.ppm > rgb.pam
pamstack -tupletype=GRAYSCALE_ALPHA r.pgm g.pgm > ga.pam 2>/dev/null
pamstack -tupletype=RGB_ALPHA r.pgm g.pgm b.pgm g.pgm > rgba.pam 2>/dev/null
pamdepth 65535 < rgba.pam > rgba16.pam
pamtogif < ramp.pgm > ramp.gif 2>/dev/null
pamtogif < rgb.ppm > rgb.gif 2>/dev/null
pamtogif -interlace < rgb.ppm > rgb_interlaced.gif 2>/dev/null
pamtogif -transparent=black < rgb.ppm > rgb_transparent.gif 2>/dev/null
pgmramp -tb 3 8 | pamtogif -interlace > rows8.gif 2>/dev/null
giftool -i on < rgb.gif > rgb_giftool.gif
pnmtopng < rgb.ppm > rgb.png 2>/dev/null
ppmtobmp < rgb.ppm > rgb.bmp 2>/dev/null
pnmtojpeg < rgb.ppm > rgb.jpg 2>/dev/null
)");
    return files;
}

// What the printer decodes must equal what netpbm and giflib's tools make of the same file.
TEST(PrintedImageDecoders, EqualTheToolsOnTheirFixtures)
{
    const qortest::MadeFiles& made = fixtures();
    // Without the fixtures no comparison below means anything, so the test ends here.
    ASSERT_TRUE(made.made());
    // the interlaced fixtures really are interlaced
    for (const char* name : {"rgb_interlaced.gif", "rows8.gif", "rgb_giftool.gif"})
        EXPECT_NE(qortest::runCommand("giftext " + made.path(name)).out.find("Interlaced"), std::string::npos)
            << name;
    EXPECT_NE(qortest::runCommand("giftext " + made.path("rgb_transparent.gif")).out.find("Transparency"),
              std::string::npos);

    struct Case {
        const char* file;
        const char* type;   // of its data URL
        const char* oracle; // the file whose decoding by the tools is the expected picture
        test::Oracle how;
    };
    const Case cases[] = {
        {"gray_raw.pbm", "x-portable-bitmap", "gray_raw.pbm", test::Oracle::Pamtopnm},
        {"gray_plain.pbm", "x-portable-bitmap", "gray_plain.pbm", test::Oracle::Pamtopnm},
        {"ramp.pgm", "x-portable-graymap", "ramp.pgm", test::Oracle::Pamtopnm},
        {"ramp_plain.pgm", "x-portable-graymap", "ramp_plain.pgm", test::Oracle::Pamtopnm},
        {"ramp15.pgm", "x-portable-graymap", "ramp15.pgm", test::Oracle::Pamtopnm},
        {"ramp15_plain.pgm", "x-portable-graymap", "ramp15_plain.pgm", test::Oracle::Pamtopnm},
        {"ramp16.pgm", "x-portable-graymap", "ramp16.pgm", test::Oracle::Pamtopnm},
        {"ramp16_plain.pgm", "x-portable-graymap", "ramp16_plain.pgm", test::Oracle::Pamtopnm},
        {"rgb.ppm", "x-portable-pixmap", "rgb.ppm", test::Oracle::Pamtopnm},
        {"rgb_plain.ppm", "x-portable-pixmap", "rgb_plain.ppm", test::Oracle::Pamtopnm},
        {"rgb1000.ppm", "x-portable-pixmap", "rgb1000.ppm", test::Oracle::Pamtopnm},
        {"rgb1000_plain.ppm", "x-portable-pixmap", "rgb1000_plain.ppm", test::Oracle::Pamtopnm},
        {"grey.pam", "x-portable-arbitrarymap", "grey.pam", test::Oracle::Pamtopnm},
        {"rgb.pam", "x-portable-arbitrarymap", "rgb.pam", test::Oracle::Pamtopnm},
        // pamtopnm drops alpha: the samples as netpbm reads them
        {"ga.pam", "x-portable-arbitrarymap", "ga.pam", test::Oracle::Pamtable},
        {"rgba.pam", "x-portable-arbitrarymap", "rgba.pam", test::Oracle::Pamtable},
        {"rgba16.pam", "x-portable-arbitrarymap", "rgba16.pam", test::Oracle::Pamtable},
        {"ramp.gif", "gif", "ramp.gif", test::Oracle::Giftopnm},
        {"rgb.gif", "gif", "rgb.gif", test::Oracle::Giftopnm},
        {"rgb_interlaced.gif", "gif", "rgb_interlaced.gif", test::Oracle::Giftopnm},
        {"rgb_transparent.gif", "gif", "rgb_transparent.gif", test::Oracle::Giftopnm},
        {"rows8.gif", "gif", "rows8.gif", test::Oracle::Giftopnm},
        {"rgb_giftool.gif", "gif", "rgb_giftool.gif", test::Oracle::Giftopnm},
        // lossless forms of rgb.ppm through the landed readers
        {"rgb.png", "png", "rgb.ppm", test::Oracle::Pamtopnm},
        {"rgb.bmp", "bmp", "rgb.ppm", test::Oracle::Pamtopnm},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string path = made.path(c.file);
        const Picture want = test::toolPicture(made.path(c.oracle), c.how);
        // toolPicture gives 0 x 0 when a tool fails; stopping here keeps that from being taken for
        // the expected picture.
        ASSERT_GT(want.width(), 0u) << c.file;
        // One cache for each route, so the data URL is decoded afresh and cannot be answered by
        // the picture read from the file.
        PrintedImages fromFile, fromUrl;
        const PicturePtr file = fromFile.load_image(c.file, made.path(""));
        // The base folder does not exist, which shows that a data URL is decoded without looking
        // at it.
        const PicturePtr url = fromUrl.load_image(dataUrl(c.type, qortest::readFile(path)), "/nowhere");
        ASSERT_TRUE(file) << "case " << i << " " << c.file;
        ASSERT_TRUE(url) << "case " << i << " " << c.file;
        EXPECT_EQ(test::describe(*file), test::describe(want)) << "case " << i << " " << c.file;
        EXPECT_EQ(test::describe(*url), test::describe(want)) << "case " << i << " " << c.file;
    }
    // JPEG is lossy: its size, and its colours near the source's
    PrintedImages images;
    // The path is already absolute, so an empty base is enough.
    const PicturePtr jpeg = images.load_image(made.path("rgb.jpg"), "");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), 9u);
    EXPECT_EQ(jpeg->height(), 4u);
    EXPECT_TRUE(images.load_image(dataUrl("jpeg", qortest::readFile(made.path("rgb.jpg"))), ""));
}

// The edge cases of the decoders, through data URLs as receipts carry them.
TEST(PrintedImageDecoders, EdgeCases)
{
    using qortest::GifColour;
    using qortest::GifPicture;
    // an interlaced GIF of 8 rows: raster row i holds index i
    GifPicture rows{0, 0, 2, 8, true, {}, {}, {}, 8, true};
    // Index i has red 10 * i, so the red byte of an output row tells which raster row it came
    // from.
    std::vector<GifColour> greys;
    for (int i = 0; i < 8; ++i)
        greys.push_back(GifColour{static_cast<unsigned char>(10 * i), 0, 0});
    // Interlacing sends raster rows 0 to 7 to picture rows 0, 4, 2, 6, 1, 3, 5, 7. Picture row 1
    // therefore shows index 4, red 40 or 28 in hex, as the expected rows below have it.
    for (int r = 0; r < 8; ++r)
        rows.pixels.insert(rows.pixels.end(), 2, static_cast<unsigned char>(r));
    // a transparent index, and an index (200) beyond a two-entry table
    GifPicture holes{0, 0, 3, 1, false, {}, {0, 1, 200}, qortest::graphicControl(0, 0, 1), 8, true};
    // Index 0 is red. Index 1 is green in the table but transparent by the graphic control, and
    // 200 has no entry; both of these must come out as four zero bytes.
    const std::vector<GifColour> two{{255, 0, 0}, {0, 255, 0}};

    struct Case {
        std::string type, bytes;
        std::vector<std::string> want; // rows of pixels "rgba" in hex, or empty for no picture
    };
    // The P4 rows take two bytes for 10 pixels, the last 6 bits being padding, and the explicit
    // length 12 keeps the zero bytes that would end a C string. In the P2 case 7 of 15 becomes
    // 119, hex 77. A PAM depth of 5 is refused, while a depth of 1 is read as opaque grey even
    // when the tuple type says RGB_ALPHA.
    const Case cases[] = {
        {"x-portable-bitmap",
         std::string("P4\n10 2\n\xFF\xC0\x00\x00", 12),
         {"000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff",
          "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"}},
        {"x-portable-graymap", "P2 2 1 15 15 7\n", {"ffffffff777777ff"}},
        {"x-portable-graymap", "P2 2 1 15 15 7", {}}, // no white space after the last number
        {"x-portable-arbitrarymap", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n12345", {}},
        {"x-portable-arbitrarymap",
         "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\x10\x20",
         {"101010ff202020ff"}},
        {"gif",
         qortest::gifFile(2, 8, greys, {rows}),
         {"000000ff000000ff", "280000ff280000ff", "140000ff140000ff", "320000ff320000ff", "0a0000ff0a0000ff",
          "3c0000ff3c0000ff", "1e0000ff1e0000ff", "460000ff460000ff"}},
        {"gif", qortest::gifFile(3, 1, two, {holes}), {"ff0000ff0000000000000000"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PrintedImages images;
        const PicturePtr picture = images.load_image(dataUrl(cases[i].type, cases[i].bytes), "");
        // An empty list means the bytes must be refused, so there are no rows to compare.
        if (cases[i].want.empty()) {
            EXPECT_FALSE(picture) << "case " << i;
            continue;
        }
        ASSERT_TRUE(picture) << "case " << i;
        EXPECT_EQ(test::hexRows(*picture), cases[i].want) << "case " << i;
    }
}

// Hostile sizes of a few bytes are refused before anything of their size is allocated.
TEST(PrintedImageDecoders, HostileSizesAllocateNothingLarge)
{
    using qortest::GifPicture;
    // Just 64 bytes follow each Netpbm header, far fewer than the sizes claim. 65536 * 65536 is
    // 2^32, which wraps to 0 in 32 bits, so a size check in that width would let it through.
    const std::string rows(64, '\xAA');
    GifPicture huge{0, 0, 65535, 65535, false, {}, {1, 0, 1}, {}, 8, true};
    const qortest::TempDir dir;
    // The same header is also read from disk, since files and data URLs reach the decoders by
    // different routes.
    const std::string p5 = dir.write("big.pgm", "P5 65536 65536 255\n" + rows);
    struct Case {
        const char* what;
        std::string src;
    };
    const Case cases[] = {
        {"P4 99999 x 99999 data URL", dataUrl("x-portable-bitmap", "P4 99999 99999\n" + rows)},
        {"P5 65536 x 65536 data URL", dataUrl("x-portable-graymap", "P5 65536 65536 255\n" + rows)},
        {"P5 65536 x 65536 file", p5},
        {"GIF picture 65535 x 65535",
         dataUrl("gif", qortest::gifFile(65535, 65535, {{0, 0, 0}, {9, 9, 9}}, {huge}))},
        {"GIF picture 65535 x 65535 on a small screen",
         dataUrl("gif", qortest::gifFile(4, 4, {{0, 0, 0}, {9, 9, 9}}, {huge}))},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PrintedImages images;
        // The probe starts after the source strings are built, so it sees the load and not the
        // making of the input.
        qortest::LargestAllocation probe;
        EXPECT_FALSE(images.load_image(cases[i].src, "")) << cases[i].what;
        // Where allocations cannot be measured, only the refusal is checked. The limit is 1 MiB,
        // against about 16 GiB for 65535 x 65535 pixels of four bytes.
        if (qortest::LargestAllocation::measures()) {
            EXPECT_LT(probe.bytes(), std::size_t(1) << 20) << cases[i].what;
        }
    }
}

// Follows one PrintedImages object through successes and failures, so the order of the steps
// matters: the log counts add up over the whole test, and later loads meet entries stored by
// earlier ones.
TEST(PrintedImageCache, DecodesOncePerReference)
{
    const qortest::TempDir dir;
    // The log file lies in dir, so the capture is declared after it and is destroyed before the
    // folder goes.
    qortest::LogCapture log(dir.path() + "/log.txt", qorhtml::kLogChannelPrt);
    const std::string grey = dataUrl("x-portable-graymap", "P2 1 1 255 7\n");
    const std::string webp = "data:image/webp;base64,UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==";
    const std::string badBase64 = "data:image/png;base64,!";
    const std::string file = dir.write("pic.pgm", "P2 1 1 255 9\n");

    PrintedImages images;
    // a repeated data URL: one decode, the same picture
    const PicturePtr first = images.load_image(grey, "/base");
    ASSERT_TRUE(first);
    // Comparing the pointers proves that the stored picture came back, not an equal one decoded
    // again. The other base folder makes no difference to a data URL.
    EXPECT_EQ(images.load_image(grey, "/elsewhere"), first);
    // Data URLs are stored under "md5:" and a 32-character key instead of their full text, while
    // files are stored under their path.
    EXPECT_EQ(images.images.count("md5:" + image_cache_key(grey)), 1u);
    EXPECT_EQ(image_cache_key(grey).size(), 32u);

    // webp has no decoder: remembered as no picture, without a message
    EXPECT_FALSE(images.load_image(webp, ""));
    // The entry must be known to exist before the next line, because operator[] would add an empty
    // one and make that check pass by itself.
    ASSERT_EQ(images.images.count("md5:" + image_cache_key(webp)), 1u);
    EXPECT_FALSE(images.images["md5:" + image_cache_key(webp)]);
    EXPECT_FALSE(images.load_image(webp, ""));
    // decoders go by the exact prefix
    for (const std::string& odd :
         {std::string("data:image/GIF;base64,R0lG"), std::string("data:image/png;charset=x;base64,iVBO")}) {
        // Upper case GIF and an extra charset parameter both miss the known prefixes. They are
        // stored as no picture like webp, and the log count after the loop shows that their base64
        // was not complained about.
        EXPECT_FALSE(images.load_image(odd, ""));
        EXPECT_EQ(images.images.count("md5:" + image_cache_key(odd)), 1u) << odd;
    }
    EXPECT_EQ(log.count("invalid base64"), 0);

    // bad base64: logged and tried again every time, never stored
    EXPECT_FALSE(images.load_image(badBase64, ""));
    // The second call has to log again, which is why the count below is 2; a stored failure would
    // have stayed silent.
    EXPECT_FALSE(images.load_image(badBase64, ""));
    EXPECT_EQ(log.count("invalid base64 image format"), 2);
    EXPECT_EQ(images.images.count("md5:" + image_cache_key(badBase64)), 0u);

    // an undecodable data URL and a missing file are remembered as no picture
    const std::string broken = dataUrl("gif", "GIF89a broken");
    EXPECT_FALSE(images.load_image(broken, ""));
    EXPECT_EQ(images.images.count("md5:" + image_cache_key(broken)), 1u);
    EXPECT_FALSE(images.load_image("missing.png", dir.path()));
    // The key is the base folder joined with the name, so the same name under another base is a
    // separate entry.
    EXPECT_EQ(images.images.count(dir.path() + "/missing.png"), 1u);

    // files by their resolved path
    const PicturePtr picture = images.load_image("pic.pgm", dir.path());
    ASSERT_TRUE(picture);
    // An absolute path ignores the base and finds the entry stored for the relative name.
    EXPECT_EQ(images.load_image(file, "/other"), picture);
    // No sub folder is made here, so the match depends on the path being reduced to its plain form
    // before the lookup.
    EXPECT_EQ(images.load_image("./sub/../pic.pgm", dir.path()), picture);

    // "$APPDIR/" gives nothing while the application folder is empty, and is not stored
    const std::size_t stored = images.images.size();
    // Storing this failure would leave the reference without a picture even after app_dir is set,
    // as it is two lines below.
    EXPECT_FALSE(images.load_image("$APPDIR/pic.pgm", dir.path()));
    EXPECT_EQ(images.images.size(), stored);
    images.app_dir = dir.path();
    // The reference now resolves to the path of pic.pgm, so the picture already stored is returned
    // and the base is not used.
    EXPECT_EQ(images.load_image("$APPDIR/pic.pgm", "/ignored"), picture);

    // only regular files are read: a folder gives no picture
    EXPECT_FALSE(images.load_image(dir.path(), ""));

    // create_image: a picture object, or a message with the joined path
    BandCanvas canvas;
    EXPECT_TRUE(images.create_image("pic.pgm", dir.path(), canvas));
    // missing.png was stored as no picture above, and create_image still reports it, so the
    // message does not depend on a fresh attempt to read the file.
    EXPECT_FALSE(images.create_image("missing.png", dir.path(), canvas));
    EXPECT_EQ(log.count("image " + dir.path() + "/missing.png cannot be loaded"), 1);
    EXPECT_FALSE(images.create_image(badBase64, "", canvas));
    // Two of these came from the load_image calls above and the third from create_image, which
    // tried the reference again.
    EXPECT_EQ(log.count("invalid base64 image format"), 3);
    // The count covers the whole log, so the many failed load_image calls above cannot each have
    // written this message.
    EXPECT_EQ(log.count("cannot be loaded"), 2);
}

// Checks the choice of source pixels for a whole picture, then that a window cut from the scaled
// picture agrees with it pixel by pixel.
TEST(PrintedImageScale, NearestNeighbour)
{
    // Red holds the column and green the row, so each scaled pixel names the source pixel it was
    // taken from.
    Picture source(3, 2);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            source.at(x, y) = RGBA{uint8_t(x), uint8_t(y), 0, 255};
    struct Case {
        unsigned w, h;
        std::vector<std::string> want; // "xy" of the source pixel per destination pixel
    };
    // Destination column x takes source column x * 3 / w, rounded down, and rows follow the same
    // rule with 2 / h. For width 7 the columns 0 to 6 give 0 0 0 1 1 2 2, and for height 3 the
    // rows give 0 0 1.
    const Case cases[] = {
        {3, 2, {"00 10 20", "01 11 21"}},
        {6, 1, {"00 00 10 10 20 20"}},
        {2, 4, {"00 10", "00 10", "01 11", "01 11"}},
        {1, 1, {"00"}},
        {7, 3, {"00 00 00 10 10 20 20", "00 00 00 10 10 20 20", "01 01 01 11 11 21 21"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Picture d(cases[i].w, cases[i].h);
        scale_nearest(d, source);
        std::vector<std::string> got;
        for (unsigned y = 0; y < d.height(); ++y) {
            std::string row;
            for (unsigned x = 0; x < d.width(); ++x)
                row += (x ? " " : "") + std::to_string(d.at(x, y).r) + std::to_string(d.at(x, y).g);
            got.push_back(row);
        }
        EXPECT_EQ(got, cases[i].want) << "case " << i;
        // any window is the same part of the whole
        Picture window(cases[i].w > 1 ? cases[i].w - 1 : 1, 1);
        // The window is the last row without its first column, given by the full size and its
        // offset. In the 7 x 3 case it is 6 x 1 pixels starting at column 1, row 2. A picture one
        // pixel wide has no column to leave out, so its window starts at 0.
        scale_nearest_window(window, source, cases[i].w, cases[i].h, cases[i].w > 1 ? 1 : 0, cases[i].h - 1);
        for (unsigned x = 0; x < window.width(); ++x)
            EXPECT_EQ(window.at(x, 0), d.at(x + (cases[i].w > 1 ? 1 : 0), cases[i].h - 1)) << "case " << i;
    }
    // a destination without pixels, or an empty source, stays as it is
    Picture none(0, 3), kept(2, 2, kWhite);
    scale_nearest(none, source);
    scale_nearest(kept, Picture());
    EXPECT_EQ(kept.at(1, 1), kWhite);
}

// HtmlImage on a 384-dot printer: its own size unscaled, scaled ones up to five square printer
// widths of dots (737280), nothing for an empty size.
TEST(PrintedHtmlImage, DrawsScaledWithinTheSizeLimit)
{
    const auto picture = std::make_shared<Picture>(2, 2, kBlack);
    struct Case {
        int w, h;
        bool drawn;
    };
    // The limit is 5 * 384 * 384 = 737280 dots, itself allowed: 384 x 1920 reaches it exactly and
    // is drawn, while 384 x 1921 has 737664 and is not. 70000 * 70000 does not fit 32 bits and
    // must still count as too large. -1 by -1 asks for the picture's own 2 x 2.
    const Case cases[] = {{1000, 800, false},    {1000, 737, true}, {384, 1920, true}, {384, 1921, false},
                          {70000, 70000, false}, {0, 10, false},    {10, 0, false},    {-1, -1, true}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap band(384, 16);
        BandCanvas canvas;
        canvas.set_band(&band);
        // The size limit follows from this width, so the cases above hold for 384 only.
        canvas.set_printer_width(384);
        canvas.push_clip(0, 0, 384, 16);
        HtmlImage image(canvas, picture);
        image.set_size(0, 0, cases[i].w, cases[i].h, 1.0f);
        // Started just before drawing, so the band and canvas are not measured.
        qortest::LargestAllocation probe;
        image.draw();
        // The picture is black throughout, so the top row alone tells whether anything was drawn.
        int dots = 0;
        for (int x = 0; x < 384; ++x)
            dots += band.getPixel(x, 0);
        EXPECT_EQ(dots > 0, cases[i].drawn) << "case " << i;
        // At four bytes a pixel 1000 x 737 would take 2948000 bytes, more than the 1 MiB allowed.
        // The drawn cases therefore pass only if the scaled picture is never held whole.
        if (qortest::LargestAllocation::measures()) {
            EXPECT_LT(probe.bytes(), std::size_t(1) << 20) << "case " << i;
        }
    }
}

// Covers an element without a picture, and a picture drawn unscaled at a place changed after its
// size was set. No printer width or clip is set, and drawing at the picture's own size works
// without them.
TEST(PrintedHtmlImage, OwnSizeAndMoves)
{
    Picture picture(5, 3, kWhite);
    // Two opposite corners are black and the rest white, so a wrong offset or size moves at least
    // one of the dots checked below.
    picture.at(0, 0) = kBlack;
    picture.at(4, 2) = kBlack;
    MonoBitmap band(20, 10);
    BandCanvas canvas;
    canvas.set_band(&band);
    HtmlImage none(canvas, nullptr);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 0);
    none.set_size(0, 0, 4, 4, 1.0f);
    none.draw(); // no picture: nothing
    HtmlImage own(canvas, std::make_shared<Picture>(picture));
    EXPECT_EQ(own.width(), 5);
    EXPECT_EQ(own.height(), 3);
    // -1 selects the picture's own size, which stays 5 x 3 and does not become 10 x 6.
    own.set_size(2, 3, -1, -1, 2.0f); // zoom is not used
    EXPECT_EQ(own.w, 5);
    EXPECT_EQ(own.h, 3);
    // The new position replaces 2, 3 and leaves the size alone.
    own.attach(7, 4);
    own.draw();
    // Source pixel 0, 0 lands on 7, 4 and pixel 4, 2 on 11, 6. The white neighbour at 8, 4 leaves
    // no dot.
    EXPECT_EQ(band.getPixel(7, 4), 1);
    EXPECT_EQ(band.getPixel(11, 6), 1);
    EXPECT_EQ(band.getPixel(8, 4), 0);
}

} // namespace
} // namespace qorprt
