// The screen's still-picture classes (JPEG_Image, BMP_Image, PAM_Image, PBM_Image) against
// ImageMagick and netpbm on files they write: width, height, depth and the pixel array as FLTK
// reads them, from a file and from memory alike; the Netpbm grammar's cases where the classes add
// the toolkit's layout; sizes past the limits refused without allocating the raster.
#include "common/image/largest_allocation.h"
#include "common/image/made_files.h"
#include "gui/images/bmp_image.h"
#include "gui/images/jpeg_image.h"
#include "gui/images/pam_image.h"
#include "gui/images/pbm_image.h"
#include "picture_bytes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using qorgui::BMP_Image;
using qorgui::JPEG_Image;
using qorgui::PAM_Image;
using qorgui::PBM_Image;

namespace {

using qortest::bytesOf;
using qortest::pixelsOf;

// Each row takes (w + 7) / 8 whole bytes and the rows follow one another without a gap, so a 3 x 2
// bitmap gives 1 * 2 = 2 bytes, or four hex digits.
std::string rowsOf(const Fl_Bitmap& bitmap)
{
    // A refused bitmap gives the empty string, which is what the refused rows of the case table
    // hold in their hex field.
    if (!bitmap.array)
        return std::string();
    return qortest::hexBytes(bitmap.array, std::size_t((bitmap.w() + 7) / 8) * bitmap.h());
}

// Both sides must be zero: a picture that lost only its width or only its height does not pass as
// refused.
bool empty(const Fl_Image& image)
{
    return image.w() == 0 && image.h() == 0;
}

// A picture of each class from the file and from its bytes.
template <typename Image> struct Both {
    // The file is read once here for the block, and once more by the class itself through its path
    // constructor, so the two pictures come from separate routes to the same data.
    explicit Both(const std::string& path)
        : bytes(qortest::readFile(path)), file(path.c_str()), memory(bytesOf(bytes), int(bytes.size()))
    {
    }
    // Must stay declared ahead of memory: members are initialised in declaration order, and memory
    // is built from this string's data and size.
    std::string bytes;
    Image file;
    Image memory;
};

// One table row gives both sides of a comparison: the command that makes the input, and the form
// in which ImageMagick must hand back its pixels.
struct Fixture {
    const char* file;
    const char* make;   // writes the file in the current directory
    // Otherwise the channel count that d() must report.
    int depth;          // 0: refused
    // Its channel count has to match depth, or the two byte strings differ in length. It goes
    // unused where depth is 0.
    const char* magick; // ImageMagick's raw format of the same pixels
};

const Fixture kFixtures[] = {
    {"baseline.jpg", "convert -size 64x48 -seed 3 plasma:fractal -quality 90 baseline.jpg", 3, "rgb"},
    {"progressive.jpg", "convert -size 64x48 -seed 4 plasma:fractal -interlace JPEG progressive.jpg", 3,
     "rgb"},
    {"grey.jpg", "convert -size 31x9 gradient:white-black -type Grayscale grey.jpg", 1, "gray"},
    {"cmyk.jpg", "convert -size 16x8 gradient:red-blue -colorspace CMYK cmyk.jpg", 0, "rgb"},
    {"alpha.bmp",
     "convert -size 6x4 gradient:'rgba(255,0,0,1)'-'rgba(0,0,255,0.25)' -define bmp:format=bmp4 alpha.bmp", 4,
     "rgba"},
    {"plain.bmp", "convert -size 5x3 gradient:red-blue -type TrueColor plain.bmp", 3, "rgb"},
    {"grey.pgm", "pgmramp -lr 7 3 > grey.pgm", 1, "gray"},
    {"grey-plain.pgm", "pgmramp -tb 4 5 | pnmtoplainpnm > grey-plain.pgm", 1, "gray"},
    {"colour.ppm",
     "pgmramp -lr 5 2 > r.pgm; pgmramp -tb 5 2 > g.pgm; pgmramp -diagonal 5 2 > b.pgm; "
     "pamstack -tupletype RGB r.pgm g.pgm b.pgm 2>/dev/null | pamtopnm > colour.ppm",
     3, "rgb"},
    {"colour-plain.ppm", "pnmtoplainpnm colour.ppm > colour-plain.ppm", 3, "rgb"},
    {"rgba.pam", "pamstack -tupletype RGB_ALPHA r.pgm g.pgm b.pgm g.pgm > rgba.pam 2>/dev/null", 4, "rgba"},
};

// The fixtures, made once for the suite.
const qortest::MadeFiles& files()
{
    // A function-local static is built at the first call and shared by later ones, so no command
    // runs before a test asks for a fixture. The lambda joins the table's commands into one
    // script, a line for each entry.
    static const qortest::MadeFiles made([] {
        std::string script;
        for (const Fixture& f : kFixtures)
            script += std::string(f.make) + "\n";
        return script;
    }());
    return made;
}

std::string path(const char* file)
{
    return files().path(file);
}

// The -depth 8 option makes every sample one byte, so baseline.jpg gives 64 * 48 * 3 = 9216 bytes.
// Error output is dropped; a failed conversion shows up as a string of the wrong size in
// expectAsImageMagick.
std::string magick(const Fixture& f)
{
    return qortest::runCommand("/usr/bin/convert '" + path(f.file) + "' -depth 8 " + f.magick +
                               ":- 2>/dev/null")
        .out;
}

// A failed ASSERT leaves only this helper, not the test that calls it, so the loop over the
// fixtures goes on with the next picture.
template <typename Image>
void expectAsImageMagick(const Fixture& f, const std::string& path, const std::string& want)
{
    Both<Image> image(path);
    if (f.depth == 0) {
        EXPECT_TRUE(empty(image.file)) << f.file;
        EXPECT_TRUE(empty(image.memory)) << f.file;
        EXPECT_EQ(image.memory.array, nullptr) << f.file;
        // A refused picture has no pixels to compare, and the caller passes an empty want for it.
        return;
    }
    ASSERT_EQ(image.memory.d(), f.depth) << f.file;
    // A line size of 0 means rows without padding in FLTK, the same layout as ImageMagick's raw
    // stream.
    EXPECT_EQ(image.memory.ld(), 0) << f.file;
    EXPECT_EQ(pixelsOf(image.file), pixelsOf(image.memory)) << f.file;
    // The size is compared as text, such as "64 48", so anything else in the command's output
    // fails the check.
    const std::string size = qortest::runCommand("identify -format '%w %h' '" + path + "' 2>/dev/null").out;
    EXPECT_EQ(size, std::to_string(image.memory.w()) + " " + std::to_string(image.memory.h())) << f.file;
    // Bytes are compared below as unsigned values: as signed chars, 0xFF and 0x00 would be -1 and
    // 0 and pass as neighbours, though they are 255 apart.
    const std::string got = pixelsOf(image.memory);
    // Has to stop here on a mismatch, because the loop indexes want by positions in got.
    ASSERT_EQ(got.size(), want.size()) << f.file;
    // the inverse DCT may differ by one between libjpeg builds
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(
            std::abs(int(static_cast<unsigned char>(got[i])) - int(static_cast<unsigned char>(want[i]))), 1)
            << f.file << " byte " << i;
}

TEST(ImageClasses, PixelsAsImageMagickReadsThem)
{
    ASSERT_TRUE(files().made());
    for (const Fixture& f : kFixtures) {
        const std::string name = f.file;
        // ImageMagick can read pictures that the classes refuse, so it is not asked about those.
        const std::string want = f.depth ? magick(f) : std::string();
        if (name.find(".jpg") != std::string::npos)
            expectAsImageMagick<JPEG_Image>(f, path(f.file), want);
        else if (name.find(".bmp") != std::string::npos)
            expectAsImageMagick<BMP_Image>(f, path(f.file), want);
        else
            expectAsImageMagick<PAM_Image>(f, path(f.file), want);
    }
}

// A JPEG cut in its scan keeps the full size and the rows that arrived; the picture's rows are
// the same whether the block ends early or not at all.
TEST(ImageClasses, CutJpegDecodesTheRowsPresentAtFullSize)
{
    ASSERT_TRUE(files().made());
    const std::string whole = qortest::readFile(path("baseline.jpg"));
    JPEG_Image full(bytesOf(whole), int(whole.size()));
    // The same buffer with a shorter length: the class has to stop at the size it is given,
    // although more bytes follow in memory.
    JPEG_Image half(bytesOf(whole), int(whole.size() / 2));
    ASSERT_EQ(full.w(), 64);
    EXPECT_EQ(half.w(), full.w());
    EXPECT_EQ(half.h(), full.h());
    EXPECT_EQ(half.d(), 3);
    // Eight rows are the height of one JPEG block: 64 * 3 * 8 = 1536 bytes. Later rows are not
    // compared with the full picture, since the cut may fall among them.
    const std::size_t firstRows = std::size_t(full.w()) * 3 * 8;
    EXPECT_EQ(pixelsOf(half).substr(0, firstRows), pixelsOf(full).substr(0, firstRows));
    const std::string cut = path("cut.jpg");
    ASSERT_TRUE(qortest::writeFile(cut, whole.substr(0, whole.size() / 2)));
    JPEG_Image fromFile(cut.c_str());
    EXPECT_EQ(pixelsOf(fromFile), pixelsOf(half));
}

// Missing files, null and empty blocks leave every class empty.
TEST(ImageClassInputs, NothingToReadLeavesTheImageEmpty)
{
    const unsigned char junk[] = "junk";
    const char* missing = "/nonexistent/picture";
    // Lengths of 0 and below go with a valid pointer, and a null pointer goes with a positive
    // length, so each condition is tried by itself. The PAM_Image built from nullptr alone takes
    // the file name constructor.
    std::unique_ptr<Fl_Image> images[] = {
        std::make_unique<JPEG_Image>(missing), std::make_unique<JPEG_Image>(nullptr, 4),
        std::make_unique<JPEG_Image>(junk, 0), std::make_unique<JPEG_Image>(junk, -1),
        std::make_unique<BMP_Image>(missing),  std::make_unique<BMP_Image>(junk, 4),
        std::make_unique<PAM_Image>(missing),  std::make_unique<PAM_Image>(junk, 4),
        std::make_unique<PBM_Image>(missing),  std::make_unique<PBM_Image>(junk, 4),
        std::make_unique<PAM_Image>(nullptr),  std::make_unique<PBM_Image>(junk, -5),
    };
    for (std::size_t i = 0; i < std::size(images); ++i)
        EXPECT_TRUE(empty(*images[i])) << "image " << i;
}

// The Netpbm grammar's cases as the classes show them: depth, scaled samples, and the bitmap rows
// in the toolkit's order (bit 0 the leftmost pixel). Each case from memory and from a file.
TEST(NetpbmClasses, GrammarCases)
{
    struct Case {
        const char* what;
        std::string data;
        bool bitmap; // PBM_Image, else PAM_Image
        // The depth is compared only for accepted PAM_Image cases.
        int w, h, d; // 0 x 0: refused
        const char* hex;
    };
    const std::string rgba = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // Samples are scaled to 0..255: with maxval 15, 7 becomes 7 * 255 / 15 = 119, hex 77. The
    // bitmap row 1 0 1 sets bits 0 and 2, giving 05; in P4 the same row is A0, with the leftmost
    // pixel in the top bit. The two long widths both mean 1 and differ only in their leading
    // zeros, which pins the token limit between 254 and 255 characters.
    const Case cases[] = {
        {"P7 with CR LF after the magic", "P7\r\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\nA", false, 0,
         0, 0, ""},
        {"TUPLTYPE and DEPTH 4", rgba + "\x01\x02\x03\x04\x05\x06\x07\x08", false, 2, 1, 4,
         "0102030405060708"},
        {"lower-case depth", "P7\nWIDTH 1\nHEIGHT 1\ndepth 1\nMAXVAL 255\nENDHDR\nAB", false, 0, 0, 0, ""},
        {"maxval 15: 15 and 7", "P2 2 1 15\n15 7\n", false, 2, 1, 1, "ff77"},
        {"maxval 65535, most significant first", std::string("P5 2 1 65535\n\x12\x34\xFF\xFF", 17), false, 2,
         1, 1, "12ff"},
        {"P3 without white space after the last sample", "P3 1 1 255\n1 2 3", false, 0, 0, 0, ""},
        {"P3 with it", "P3 1 1 255\n1 2 3\n", false, 1, 1, 3, "010203"},
        {"a sample above maxval", "P5 1 1 200\n\xC9", false, 0, 0, 0, ""},
        {"a width of 255 characters", "P2 " + std::string(254, '0') + "1 1 255\n7\n", false, 0, 0, 0, ""},
        {"a width of 254 characters", "P2 " + std::string(253, '0') + "1 1 255\n7\n", false, 1, 1, 1, "07"},
        {"P then NUL (PAM)", std::string("P") + '\0' + " 1 1 255\n\x07\n", false, 0, 0, 0, ""},
        {"P then NUL (PBM)", std::string("P") + '\0' + " 1 1\n1\n", true, 0, 0, 0, ""},
        {"P1 3 x 2", "P1 3 2\n1 0 1\n0 1 0\n", true, 3, 2, 0, "0502"},
        {"P4 3 x 2", "P4 3 2\n\xA0\x40", true, 3, 2, 0, "0502"},
        {"a short P1", "P1 3 2\n1 0 1\n0 1", true, 0, 0, 0, ""},
        {"a bitmap is no PAM picture", "P4 3 2\n\xA0\x40", false, 0, 0, 0, ""},
        {"a PAM picture is no bitmap", "P5 1 1 255\n\x07", true, 0, 0, 0, ""},
    };
    qortest::TempDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // One name serves all cases and is overwritten each time, so the file must be read within
        // its own pass.
        const std::string file = dir.path() + "/case";
        ASSERT_TRUE(qortest::writeFile(file, c.data));
        const auto* data = bytesOf(c.data);
        // The string's own size counts embedded NUL bytes, which strlen would stop at.
        const int size = int(c.data.size());
        if (c.bitmap) {
            PBM_Image memory(data, size), fromFile(file.c_str());
            EXPECT_EQ(memory.w(), c.w) << "case " << i << ": " << c.what;
            EXPECT_EQ(memory.h(), c.h) << "case " << i << ": " << c.what;
            EXPECT_EQ(rowsOf(memory), c.hex) << "case " << i << ": " << c.what;
            EXPECT_EQ(rowsOf(fromFile), c.hex) << "case " << i << ": " << c.what;
        } else {
            PAM_Image memory(data, size), fromFile(file.c_str());
            EXPECT_EQ(memory.w(), c.w) << "case " << i << ": " << c.what;
            EXPECT_EQ(memory.h(), c.h) << "case " << i << ": " << c.what;
            if (c.w) {
                EXPECT_EQ(memory.d(), c.d) << "case " << i << ": " << c.what;
            }
            EXPECT_EQ(qortest::hexBytes(pixelsOf(memory)), c.hex) << "case " << i << ": " << c.what;
            EXPECT_EQ(qortest::hexBytes(pixelsOf(fromFile)), c.hex) << "case " << i << ": " << c.what;
        }
    }
}

// A bitmap as pbmtext draws it: the rows equal netpbm's own bits, reversed within each byte.
TEST(NetpbmClasses, BitmapRowsAsNetpbmWritesThem)
{
    qortest::TempDir dir;
    const std::string file = dir.path() + "/text.pbm";
    ASSERT_EQ(qortest::runCommand("pbmtext -builtin fixed 'Qor 7' > '" + file + "'").status, 0);
    PBM_Image bitmap(file.c_str());
    // More than one byte a row is needed for the order of bytes within a row to be tested as well.
    ASSERT_GT(bitmap.w(), 8);
    const std::string raw = qortest::readFile(file);
    const std::size_t rowBytes = std::size_t(bitmap.w() + 7) / 8;
    // The raster is the tail of the file, so counting back from the end avoids parsing the header.
    const std::string bits = raw.substr(raw.size() - rowBytes * std::size_t(bitmap.h()));
    std::string reversed;
    for (char c : bits) {
        // Bit k moves to bit 7 - k: A0 has bits 7 and 5 set and becomes 05, with bits 0 and 2.
        unsigned char b = static_cast<unsigned char>(c), r = 0;
        for (int k = 0; k < 8; ++k)
            r |= static_cast<unsigned char>(((b >> k) & 1) << (7 - k));
        reversed += static_cast<char>(r);
    }
    // bits past the width are cleared
    const int spare = int(rowBytes * 8) - bitmap.w();
    // Only the last byte of a row holds spare bits. A width of 13 takes two bytes and leaves 3
    // spare, so the mask 0xFF >> 3 = 1F keeps the low five; a multiple of 8 leaves the byte whole.
    for (std::size_t y = 0; y < std::size_t(bitmap.h()); ++y)
        reversed[y * rowBytes + rowBytes - 1] &= static_cast<char>(0xFF >> spare);
    EXPECT_EQ(rowsOf(bitmap), qortest::hexBytes(reversed));
    // a scaled copy is again a bitmap that paints its own paper
    std::unique_ptr<Fl_Image> copy(bitmap.copy(bitmap.w() * 2, bitmap.h() * 2));
    ASSERT_NE(dynamic_cast<PBM_Image*>(copy.get()), nullptr);
    EXPECT_EQ(copy->w(), bitmap.w() * 2);
    // A copy without width is refused with null, not with an empty picture.
    EXPECT_EQ(bitmap.copy(0, 5), nullptr);
}

// Headers claiming more than 4096 x 4096 pixels give the empty image before any raster exists.
TEST(ImageClassSizes, HugeHeadersAllocateNothingLarge)
{
    struct Case {
        const char* what;
        std::string data;
        bool bitmap;
    };
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a limit tested on a wrapped product
    // would let it through. 4097 x 4096 is one column past the limit.
    const Case cases[] = {
        {"PAM 65536 65536 255", "P5 65536 65536 255\n\x01\x02\x03", false},
        {"P7 65536 x 65536", "P7\nWIDTH 65536\nHEIGHT 65536\nDEPTH 4\nMAXVAL 255\nENDHDR\nxxxx", false},
        {"P4 99999 99999", "P4 99999 99999\n\xFF\xFF", true},
        {"4097 x 4096", "P5 4097 4096 255\n\x01", false},
    };
    qortest::TempDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string file = dir.path() + "/huge";
        ASSERT_TRUE(qortest::writeFile(file, c.data));
        // Set up after the file is written and just before the pictures are built, to keep the
        // test's own preparation out of the figure.
        qortest::LargestAllocation probe;
        std::unique_ptr<Fl_Image> memory, fromFile;
        if (c.bitmap) {
            memory = std::make_unique<PBM_Image>(bytesOf(c.data), int(c.data.size()));
            fromFile = std::make_unique<PBM_Image>(file.c_str());
        } else {
            memory = std::make_unique<PAM_Image>(bytesOf(c.data), int(c.data.size()));
            fromFile = std::make_unique<PAM_Image>(file.c_str());
        }
        EXPECT_TRUE(empty(*memory)) << "case " << i << ": " << c.what;
        EXPECT_TRUE(empty(*fromFile)) << "case " << i << ": " << c.what;
        // The bound is 65536 bytes. Even the smallest raster claimed by a PAM_Image case, 4097 x
        // 4096 in grey, would take 16781312.
        EXPECT_LT(probe.bytes(), 64u << 10) << "case " << i << ": " << c.what;
    }
}

} // namespace
