// The Netpbm readers against netpbm's own tools (fixtures made by pbmmake, pgmramp, pamstack,
// pamdepth and pnmtoplainpnm, samples read back by pamtable), the grammar cases of the
// screen and printer readers, and the size bounds.
#include "common/image/mono_bitmap.h"
#include "common/image/netpbm_reader.h"
#include "common/image/pam_io.h"
#include "common/image/pixel_buffer.h"
#include "largest_allocation.h"
#include "made_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using qorhtml::matrix;
using qorhtml::MonoBitmap;
using qorhtml::PAM_File;
using qorhtml::PAM_Memory;
using qorhtml::PixelBuffer;
using qorhtml::RGBA;

namespace {

// Decodes on the screen side into as many bytes a pixel as the picture has samples. The length is
// passed along, so NUL bytes in the data do not end it.
bool screenPam(const std::string& data, PixelBuffer& image)
{
    PAM_Memory in(data.data(), data.size());
    return qorhtml::readPAM(image, in);
}

// The screen side has a reader of its own for bitmaps, P1 and P4, and the grammar cases check that
// each of the two refuses the other's formats.
bool screenPbm(const std::string& data, MonoBitmap& bitmap)
{
    PAM_Memory in(data.data(), data.size());
    return qorhtml::readPBM(bitmap, in);
}

// The printer side takes bitmaps, grey and colour pictures through one reader and gives RGBA for
// all of them.
bool printed(const std::string& data, matrix<RGBA>& image)
{
    PAM_Memory in(data.data(), data.size());
    return qorhtml::readPNM(image, in);
}

std::string hexOf(const PixelBuffer& image)
{
    return qortest::hexBytes(image.data.data(), image.data.size());
}

std::string hexOf(const matrix<RGBA>& image)
{
    // Four bytes a pixel. Converting the width first makes the whole product a size_t.
    return qortest::hexBytes(image.data(), std::size_t(image.width()) * image.height() * 4);
}

// ---- fixtures made by netpbm -------------------------------------------------------------

struct Fixture {
    const char* file;
    const char* make; // shell command writing the file to standard output
    // The comparison treats 0 as one sample a pixel, but sends the file to the bitmap reader
    // instead of the colour reader.
    int depth;        // samples a pixel; 0 for a bitmap
    // Expected values are computed from this number and not from the file, so it must agree with
    // what the command writes.
    int maxval;
};

// The r, g and b ramps named in the commands come from the first line of the setup script. They
// differ in direction, so swapped channels show up. Plain and raw forms of the same picture stand
// next to each other, and maxvals other than 255 exercise the scaling.
const Fixture kFixtures[] = {
    {"checker.pbm", "pbmmake -g 13 5", 0, 1},
    {"checker.plain.pbm", "pbmmake -g 13 5 | pnmtoplainpnm", 0, 1},
    {"ramp15.pgm", "pgmramp -lr 7 3 -maxval 15", 1, 15},
    {"ramp15.plain.pgm", "pgmramp -lr 7 3 -maxval 15 | pnmtoplainpnm", 1, 15},
    {"ramp16.pgm", "pgmramp -diagonal 9 4 -maxval 65535", 1, 65535},
    {"ramp16.plain.pgm", "pgmramp -diagonal 9 4 -maxval 65535 | pnmtoplainpnm", 1, 65535},
    {"rgb.ppm", "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null | pamtopnm", 3, 255},
    {"rgb.plain.ppm", "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null | pamtopnm | pnmtoplainpnm", 3,
     255},
    {"rgb1000.ppm", "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null | pamtopnm | pamdepth 1000", 3,
     1000},
    {"grey.pam", "pamstack -tupletype GRAYSCALE g.pgm 2>/dev/null", 1, 255},
    {"greyalpha.pam", "pamstack -tupletype GRAYSCALE_ALPHA r.pgm b.pgm 2>/dev/null", 2, 255},
    {"rgb.pam", "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null", 3, 255},
    {"rgba.pam", "pamstack -tupletype RGB_ALPHA r.pgm g.pgm b.pgm r.pgm 2>/dev/null", 4, 255},
    {"rgba300.pam", "pamstack -tupletype RGB_ALPHA r.pgm g.pgm b.pgm b.pgm 2>/dev/null | pamdepth 300", 4,
     300},
};

class NetpbmFixtures : public ::testing::Test {
protected:
    // Runs once for the whole suite, as one script makes all the files.
    static void SetUpTestSuite()
    {
        // The ramps have to come first, because the stacked fixtures read them.
        std::string script =
            "pgmramp -lr 11 6 > r.pgm; pgmramp -tb 11 6 > g.pgm; pgmramp -diagonal 11 6 > b.pgm\n";
        // Each fixture gets a table of its samples beside it, named after the file plus ".tab";
        // samples() relies on that name.
        for (const Fixture& f : kFixtures)
            script +=
                std::string(f.make) + " > " + f.file + "; pamtable " + f.file + " > " + f.file + ".tab\n";
        files_ = new qortest::MadeFiles(script);
    }
    static void TearDownTestSuite()
    {
        delete files_;
        files_ = nullptr;
    }

    // The samples netpbm reads from a fixture, row after row.
    static std::vector<int> samples(const Fixture& f)
    {
        // The table puts '|' between pixels. With those turned into blanks, plain integer
        // extraction can read the samples in file order.
        std::string table = qortest::readFile(files_->path(f.file) + ".tab");
        for (char& c : table)
            if (c == '|')
                c = ' ';
        std::istringstream in(table);
        std::vector<int> values;
        // Extraction stops at the end or at the first text that is not a number. A missing or
        // unreadable table thus gives an empty list, which the test rejects before comparing.
        for (int v; in >> v;)
            values.push_back(v);
        return values;
    }

    // Static because GoogleTest creates a new fixture object for each test, while the files are
    // shared. Created in SetUpTestSuite and deleted in TearDownTestSuite.
    static qortest::MadeFiles* files_;
};

qortest::MadeFiles* NetpbmFixtures::files_ = nullptr;

// Each fixture, from its file and from memory, gives netpbm's samples scaled by v x 255 / maxval:
// as they stand on the screen side, as RGBA on the printer side.
TEST_F(NetpbmFixtures, DecodeAsNetpbmReadsThem)
{
    // Without the files every comparison below would fail for the wrong reason, so the test ends
    // here.
    ASSERT_TRUE(files_->made()) << "netpbm tools failed";
    for (std::size_t i = 0; i < std::size(kFixtures); ++i) {
        const Fixture& f = kFixtures[i];
        const std::string path = files_->path(f.file);
        const std::string bytes = qortest::readFile(path);
        const std::vector<int> values = samples(f);
        ASSERT_FALSE(values.empty()) << f.file;

        std::string wantScreen, wantRgba;
        const int depth = f.depth ? f.depth : 1;
        // One step a pixel: values holds depth samples for each, in channel order.
        for (std::size_t k = 0; k < values.size(); k += std::size_t(depth)) {
            // Alpha starts opaque, and channels the picture lacks stay 0.
            unsigned char s[4] = {0, 0, 0, 255};
            // Integer division drops the fraction, and the readers must do the same: 7 of 15 gives
            // 1785 / 15 = 119, and 150 of 300 gives 38250 / 300 = 127, not 128. The largest
            // product, 65535 x 255, fits an int.
            for (int c = 0; c < depth; ++c)
                s[c] = static_cast<unsigned char>(values[k + std::size_t(c)] * 255 / f.maxval);
            wantScreen.append(reinterpret_cast<const char*>(s), std::size_t(depth));
            // netpbm reads a bitmap's ink as 0 (black)
            const unsigned char rgba[4][4] = {{s[0], s[0], s[0], 255},
                                              {s[0], s[0], s[0], s[1]},
                                              {s[0], s[1], s[2], 255},
                                              {s[0], s[1], s[2], s[3]}};
            // Row depth - 1 of the table is the RGBA form for this depth: grey is repeated three
            // times, and at depth 2 the second sample is the alpha.
            wantRgba.append(reinterpret_cast<const char*>(rgba[depth - 1]), 4);
        }

        matrix<RGBA> rgba;
        PAM_File file(path);
        ASSERT_TRUE(qorhtml::readPNM(rgba, file)) << f.file;
        EXPECT_EQ(hexOf(rgba), qortest::hexBytes(wantRgba)) << f.file;
        // The same matrix is filled again, now from memory, so the second read must also replace
        // what the first one left.
        ASSERT_TRUE(printed(bytes, rgba)) << f.file;
        EXPECT_EQ(hexOf(rgba), qortest::hexBytes(wantRgba)) << f.file;

        if (f.depth == 0) {
            MonoBitmap bitmap;
            ASSERT_TRUE(screenPbm(bytes, bitmap)) << f.file;
            // Set bits are ink, while the table has 0 for ink and 1, scaled to 255, for paper. The
            // bits are turned into that form, one byte a pixel, before comparing.
            std::string ink;
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x)
                    ink += bitmap.getPixel(x, y) ? '\0' : '\xff';
            EXPECT_EQ(qortest::hexBytes(ink), qortest::hexBytes(wantScreen)) << f.file;
        } else {
            PixelBuffer pixels;
            // A new PAM_File starts at the beginning again; the first has already been read by the
            // printer reader.
            PAM_File again(path);
            ASSERT_TRUE(qorhtml::readPAM(pixels, again)) << f.file;
            EXPECT_EQ(pixels.bytesPerPixel, unsigned(f.depth)) << f.file;
            EXPECT_EQ(hexOf(pixels), qortest::hexBytes(wantScreen)) << f.file;
        }
    }
}

// ---- the grammar of both readers ---------------------------------------------------------

enum Reader { ScreenPam, ScreenPbm, Printer };

// One input for one reader. The width and height defaults serve the failing entries, which need no
// size.
struct Case {
    const char* what;
    Reader reader;
    std::string data;
    const char* want; // hex of the pixels (screen: as stored, printer: RGBA); null: fails
    unsigned width = 0, height = 0;
};

// Samples given as a literal end at their first NUL, so an entry that needs a zero byte has to
// build its string with an explicit length.
std::string p7(const std::string& header, const std::string& samples)
{
    return "P7\n" + header + samples;
}

// Leaves out ENDHDR so that a case can put further header lines before it.
const std::string kGrey1x1 = "WIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n";

TEST(NetpbmGrammar, BothReadersCases)
{
    // Header fields may be up to 254 bytes long. Dropping one zero and adding "1" gives exactly
    // 254 bytes with the value 1, which passes; the full string plus "1" is 255 bytes and is
    // refused.
    const std::string longField(254, '0');
    // Where the screen reader ends a header early, the next header byte becomes the sample: 0x45
    // is the E of ENDHDR and 0x58 an X of the long line. Scaling drops fractions, so the 16-bit
    // sample 0x8000 gives 32768 x 255 / 65535 = 127, or 7f. In the padding case 0xbf keeps only
    // its top three bits, 101, and becomes a0. Plain samples of P2 and P3 need white space after
    // the last one, while P1 digits stand alone.
    const Case cases[] = {
        {"P7 TUPLTYPE and DEPTH 4", ScreenPam,
         p7("WIDTH 1\nHEIGHT 1\nTUPLTYPE RGB_ALPHA\nDEPTH 4\nMAXVAL 255\nENDHDR\n", "\x01\x02\x03\x04"),
         "01020304", 1, 1},
        {"P7 DEPTH 4 printed", Printer,
         p7("WIDTH 1\nHEIGHT 1\nTUPLTYPE RGB_ALPHA\nDEPTH 4\nMAXVAL 255\nENDHDR\n", "\x01\x02\x03\x04"),
         "01020304", 1, 1},
        {"P7 CR LF after the magic", ScreenPam, "P7\r\n" + kGrey1x1 + "ENDHDR\n\x07", nullptr},
        {"P7 CR LF after the magic printed", Printer, "P7\r\n" + kGrey1x1 + "ENDHDR\n\x07", nullptr},
        {"P7 CR LF header lines", ScreenPam,
         p7("WIDTH 2\r\nHEIGHT 1\r\nDEPTH 1\r\nMAXVAL 255\r\nENDHDR\r\n", "\x05\x06"), "0506", 2, 1},
        {"P7 lower-case depth", ScreenPam, p7("WIDTH 1\nHEIGHT 1\ndepth 1\nMAXVAL 255\nENDHDR\n", "\x07"),
         nullptr},
        {"P7 DEPTH 5", Printer,
         p7("WIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n", "\x01\x02\x03\x04\x05"), nullptr},
        {"P7 TUPLTYPE ignored, DEPTH 1 grey", Printer,
         p7("WIDTH 1\nHEIGHT 1\nDEPTH 1\nTUPLTYPE RGB\nMAXVAL 255\nENDHDR\n", "\x40"), "404040ff", 1, 1},
        {"P7 DEPTH 2 grey and alpha printed", Printer,
         p7("WIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nENDHDR\n", "\x40\x80"), "40404080", 1, 1},
        // where the two readers part: the screen's header ends at an empty line
        {"P7 empty header line, screen", ScreenPam, p7(kGrey1x1 + "\nENDHDR\n", "\x07"), "45", 1, 1},
        {"P7 empty header line, printer", Printer, p7(kGrey1x1 + "\nENDHDR\n", "\x07"), "070707ff", 1, 1},
        {"P7 300-byte header line, screen", ScreenPam,
         p7(kGrey1x1 + std::string(300, 'X') + "\nENDHDR\n", "\x07"), "58", 1, 1},
        {"P7 300-byte header line, printer", Printer,
         p7(kGrey1x1 + std::string(300, 'X') + "\nENDHDR\n", "\x07"), "070707ff", 1, 1},
        {"P7 data ends before ENDHDR, printer", Printer, p7(kGrey1x1, ""), nullptr},
        {"P7 data ends before ENDHDR, screen", ScreenPam, p7(kGrey1x1, ""), nullptr},
        {"P2 maxval 15", ScreenPam, "P2 2 1 15 15 7\n", "ff77", 2, 1},
        {"P2 maxval 15 printed", Printer, "P2 2 1 15 15 7\n", "ffffffff777777ff", 2, 1},
        {"P2 comment in the header", ScreenPam, "P2\n# made by hand\n2 1 # two wide\n255\n1 2\n", "0102", 2,
         1},
        // samples are read without comment removal: "#" is a sample, atoi gives it 0
        {"P2 comment among the samples", ScreenPam, "P2 2 1 255 1 # 2\n", "0100", 2, 1},
        {"P5 maxval 65535, high byte first", ScreenPam, std::string("P5 2 1 65535\n\xff\xff\x80\x00", 17),
         "ff7f", 2, 1},
        {"P3 without white space after the last sample", ScreenPam, "P3 1 1 255 1 2 3", nullptr},
        {"P3 with it", ScreenPam, "P3 1 1 255 1 2 3\n", "010203", 1, 1},
        {"P3 without it, printed", Printer, "P3 1 1 255 1 2 3", nullptr},
        {"P5 sample above maxval", ScreenPam, "P5 1 1 100\n\x65", nullptr},
        {"P5 sample at maxval", ScreenPam, "P5 1 1 100\n\x64", "ff", 1, 1},
        {"P5 short raster", ScreenPam, "P5 2 2 255\n\x01\x02\x03", nullptr},
        {"P2 254-byte width field", ScreenPam, "P2 " + longField.substr(1) + "1 1 255 9\n", "09", 1, 1},
        {"P2 255-byte width field", ScreenPam, "P2 " + longField + "1 1 255 9\n", nullptr},
        {"P6 255-byte maxval field", ScreenPam, "P6 1 1 " + longField + "1\n\x01\x01\x01", nullptr},
        {"P then NUL", ScreenPam, std::string("P\0 1 1 255 0\n", 13), nullptr},
        {"P then NUL, bitmap", ScreenPbm, std::string("P\0 1 1 255 0\n", 13), nullptr},
        {"P then NUL, printed", Printer, std::string("P\0 1 1 255 0\n", 13), nullptr},
        {"P8", Printer, "P8 1 1 255 0\n", nullptr},
        {"P1 3 x 2", ScreenPbm, "P1\n3 2\n1 0 1\n0 1 0\n", "a040", 3, 2},
        {"P1 without blanks", ScreenPbm, "P1\n3 2\n101010", "a040", 3, 2},
        {"P4 3 x 2", ScreenPbm, "P4\n3 2\n\xa0\x40", "a040", 3, 2},
        {"P4 padding bits cleared", ScreenPbm, "P4\n3 2\n\xbf\x5f", "a040", 3, 2},
        {"P1 short", ScreenPbm, "P1\n3 2\n1 0 1\n0 1\n", nullptr},
        {"P1 short, printed", Printer, "P1\n3 2\n1 0 1\n0 1\n", nullptr},
        {"P1 on the colour reader", ScreenPam, "P1\n3 2\n1 0 1\n0 1 0\n", nullptr},
        {"P5 on the bitmap reader", ScreenPbm, "P5 1 1 255\n\x01", nullptr},
        {"P4 10 x 2 printed", Printer, std::string("P4\n10 2\n\xff\xc0\x00\x00", 12),
         "000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff000000ff"
         "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         10, 2},
        {"zero width", ScreenPam, "P5 0 1 255\n\x01", nullptr},
        {"maxval 0", ScreenPam, "P5 1 1 0\n\x00", nullptr},
        {"maxval 65536", ScreenPam, "P5 1 1 65536\n\x00\x00", nullptr},
        {"negative height", Printer, "P2 1 -1 255 0\n", nullptr},
    };
    // The three readers fill different types, so each branch reduces its result to success, hex
    // text and an unsigned size, which the checks below share.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string got;
        unsigned w = 0, h = 0;
        bool ok = false;
        if (c.reader == ScreenPam) {
            PixelBuffer image;
            ok = screenPam(c.data, image);
            got = hexOf(image);
            w = image.width;
            h = image.height;
        } else if (c.reader == ScreenPbm) {
            MonoBitmap bitmap;
            ok = screenPbm(c.data, bitmap);
            // Whole stored bytes are compared, padding included, so a stray padding bit fails the
            // case.
            got = qortest::hexBytes(bitmap.bits.data(), bitmap.bits.size());
            w = unsigned(bitmap.width);
            h = unsigned(bitmap.height);
        } else {
            matrix<RGBA> image;
            ok = printed(c.data, image);
            got = hexOf(image);
            w = image.width();
            h = image.height();
        }
        // A refused input must also leave no picture behind: the size has to be empty, not just
        // the return value false. The hex text is not looked at here.
        if (!c.want) {
            EXPECT_FALSE(ok) << "case " << i << ": " << c.what;
            EXPECT_EQ(w * h, 0u) << "case " << i << ": " << c.what;
            continue;
        }
        // Stops the whole table at the first input that should decode but does not; the other
        // checks let the remaining cases run.
        ASSERT_TRUE(ok) << "case " << i << ": " << c.what;
        EXPECT_EQ(got, c.want) << "case " << i << ": " << c.what;
        EXPECT_EQ(w, c.width) << "case " << i << ": " << c.what;
        EXPECT_EQ(h, c.height) << "case " << i << ": " << c.what;
    }
}

// FLTK's bitmaps put the leftmost pixel in bit 0.
TEST(NetpbmGrammar, BitmapRowsLeftmostPixelInBitZero)
{
    MonoBitmap bitmap;
    ASSERT_TRUE(screenPbm("P1\n3 2\n1 0 1\n0 1 0\n", bitmap));
    // Row 101 puts its pixels in bits 0 and 2, 1 + 4 = 05, and row 010 sets bit 1, 02.
    EXPECT_EQ(qortest::hexBytes(qorhtml::lsbFirstRows(bitmap).data(), 2), "0502");
    ASSERT_TRUE(screenPbm("P1\n9 1\n1 1 0 0 0 0 0 0 1\n", bitmap));
    // The ninth pixel opens a second byte, again at bit 0: the first byte holds 1 + 2 = 03, the
    // second 01.
    EXPECT_EQ(qortest::hexBytes(qorhtml::lsbFirstRows(bitmap).data(), 2), "0301");
}

// Hostile headers of a few bytes are refused before the raster is allocated.
TEST(NetpbmBounds, HostileSizesAllocateNothingLarge)
{
    // A small but real raster, so that the sizes in the header and not missing data alone are put
    // to the test.
    const std::string rows(4096, '\xff');
    struct Bound {
        const char* what;
        std::string data;
        Reader reader;
    };
    // 65536 x 65536 is 2^32 and would wrap to 0 in 32 bits; the last entry, near 10^28, does the
    // same to 64 bits. 4097 x 4096 is one column over the largest picture accepted. The 4096 x
    // 4096 entries have a permitted size, so they can only be refused early by comparing it with
    // the data at hand: the P4 one needs 512 bytes a row for 4096 rows and brings a single row.
    const Bound cases[] = {
        {"P4 99999 x 99999", "P4 99999 99999\n" + rows, Printer},
        {"P4 99999 x 99999 on the screen", "P4 99999 99999\n" + rows, ScreenPbm},
        {"P5 65536 x 65536", "P5 65536 65536 255\n" + rows, Printer},
        {"PAM 65536 x 65536", p7("WIDTH 65536\nHEIGHT 65536\nDEPTH 4\nMAXVAL 255\nENDHDR\n", rows),
         ScreenPam},
        {"P5 4097 x 4096", "P5 4097 4096 255\n" + rows, ScreenPam},
        {"P5 4096 x 4096 with a short raster", "P5 4096 4096 255\n" + rows, ScreenPam},
        {"P6 16-bit 2048 x 2048, short raster", "P6 2048 2048 65535\n" + rows, Printer},
        {"P2 4096 x 4096, few samples", "P2 4096 4096 255\n" + std::string(4096, '7'), Printer},
        {"P1 4096 x 4096, few samples", "P1 4096 4096\n" + std::string(4096, '1'), ScreenPbm},
        {"P4 4096 x 4096, one row", "P4 4096 4096\n" + std::string(512, '\0'), Printer},
        {"width x height past 64 bits", "P5 99999999999999 99999999999999 255\n" + rows, ScreenPam},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Bound& c = cases[i];
        // Made anew for each case, after the input string exists, so that the limit applies to the
        // decoding and not to building the table.
        qortest::LargestAllocation probe;
        bool ok;
        if (c.reader == ScreenPam) {
            PixelBuffer image;
            ok = screenPam(c.data, image);
        } else if (c.reader == ScreenPbm) {
            MonoBitmap bitmap;
            ok = screenPbm(c.data, bitmap);
        } else {
            matrix<RGBA> image;
            ok = printed(c.data, image);
        }
        EXPECT_FALSE(ok) << "case " << i << ": " << c.what;
        // The limit lies well above the inputs of about 4 KB and well below the smallest raster
        // asked for, 4096 x 4096 bits or 2 MB.
        EXPECT_LT(probe.bytes(), 65536u) << "case " << i << ": " << c.what;
    }
    // the same bound for files: their size is known before the raster is read
    qortest::TempDir dir;
    const std::string path = dir.write("big.pgm", "P5 4096 4096 255\n" + rows);
    // Started after the file is written but before it is opened, so buffers made for opening and
    // reading count too.
    qortest::LargestAllocation probe;
    PAM_File file(path);
    PixelBuffer image;
    EXPECT_FALSE(qorhtml::readPAM(image, file));
    EXPECT_LT(probe.bytes(), 65536u);
}

// The largest picture passes: 4096 x 4096.
TEST(NetpbmBounds, LargestPictureDecodes)
{
    // One byte a sample, 16777216 in all, exactly as many as the header asks for.
    const std::string data = "P5 4096 4096 255\n" + std::string(std::size_t(4096) * 4096, '\x80');
    PixelBuffer image;
    qortest::LargestAllocation probe;
    ASSERT_TRUE(screenPam(data, image));
    // the probe sees the raster here, so its silence above means something
    if (qortest::LargestAllocation::measures()) {
        EXPECT_GE(probe.bytes(), std::size_t(4096) * 4096);
    }
    EXPECT_EQ(image.width, 4096u);
    // The last pixel of the last row shows that the raster was read to its end; at maxval 255 a
    // sample keeps its value.
    EXPECT_EQ(image.pixel(4095, 4095)[0], 0x80);
}

} // namespace
