// The one JPEG decoder in both its forms: the printer's RGBA pictures against Pillow, the screen's
// grey or RGB pixels against ImageMagick (baseline, progressive and grey byte for byte, within 1),
// cut files completed at full size, CMYK refused, sizes bounded, and the two forms alike.
#include "common/image/jpeg_reader.h"
#include "common/image/pixel_buffer.h"
#include "largest_allocation.h"
#include "made_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using qorhtml::matrix;
using qorhtml::PixelBuffer;
using qorhtml::RGBA;

namespace {

// Reads two digits at a time, so "ffd8" gives the bytes 255 and 216. An odd digit at the end is
// dropped, and a pair that holds no hex number makes std::stoi throw.
std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A small baseline JPEG from Pillow, 16 x 8 of one colour.
std::string pillowJPEG()
{
    // The picture travels as hex digits because its raw bytes could be altered on the way through
    // a text stream.
    const qortest::ProcessResult r =
        qortest::runPython("import io, sys\nfrom PIL import Image\nb = io.BytesIO()\n"
                           "Image.new('RGB', (16, 8), (200, 100, 50)).save(b, 'JPEG', quality=95)\n"
                           "sys.stdout.write(b.getvalue().hex())\n");
    return fromHex(r.out);
}

// Writes height and width into the frame header (SOF0).
std::string withSize(std::string jpeg, unsigned w, unsigned h)
{
    const size_t sof = jpeg.find("\xFF\xC0");
    if (sof == std::string::npos)
        return std::string();
    // Height comes before width in the frame header, each as two bytes with the high one first.
    // 65000 is 0xFDE8, so it is stored as 0xFD, 0xE8; the casts to char keep just the low eight
    // bits.
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w);
    return jpeg;
}

// Adapts a string to the overload that takes a pointer and a signed 32-bit length.
bool decode(const std::string& data, matrix<RGBA>& image)
{
    return qorhtml::readJPEG(image, data.data(), int32_t(data.size()));
}

TEST(ReadJPEG, DecodesAndRefuses)
{
    const std::string jpeg = pillowJPEG();
    ASSERT_GT(jpeg.size(), 100u);
    matrix<RGBA> image;
    ASSERT_TRUE(decode(jpeg, image));
    ASSERT_EQ(image.width(), 16u);
    ASSERT_EQ(image.height(), 8u);
    // JPEG is lossy, so the colour may be off by 3 levels in each channel. The format carries no
    // alpha, which is why that value has to be exactly 255.
    const RGBA p = image.at(7, 3);
    EXPECT_NEAR(p.r, 200, 3);
    EXPECT_NEAR(p.g, 100, 3);
    EXPECT_NEAR(p.b, 50, 3);
    EXPECT_EQ(p.a, 255);

    struct Case {
        const char* what;
        std::string data;
    };
    // The two oversized cases keep valid scan data and change just the claimed size, so it is the
    // size that gets them refused. The last case ends right before the start-of-scan marker FF DA:
    // all headers are there but no picture data.
    const Case cases[] = {
        {"empty", ""},
        {"start marker only", "\xFF\xD8"},
        {"garbage", std::string(300, '\x5A')},
        {"65000 x 65000 pixels", withSize(jpeg, 65000, 65000)},
        {"4097 x 4097 pixels", withSize(jpeg, 4097, 4097)},
        {"zero height", withSize(jpeg, 16, 0)},
        {"cut inside the headers", jpeg.substr(0, jpeg.find("\xFF\xDA"))},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case starts from a picture with pixels in it, so one left over from before cannot
        // pass for a cleared one.
        image = matrix<RGBA>(2, 2);
        EXPECT_FALSE(decode(cases[i].data, image)) << "case " << i << ": " << cases[i].what;
        EXPECT_TRUE(image.empty()) << "case " << i;
    }
    // The length parameter is signed, so a negative value can reach the decoder and has to be
    // refused even though the pointer is good.
    EXPECT_FALSE(qorhtml::readJPEG(image, jpeg.data(), -1));
    EXPECT_FALSE(qorhtml::readJPEG(image, "no-such-file.jpg"));
    EXPECT_TRUE(image.empty());
}

// A photo cut before its end still decodes at its full size (the memory source supplies the end
// marker, and the library completes the missing rows), as Pillow does with truncated images allowed;
// the bounds on size and scans still refuse the hostile files above.
TEST(ReadJPEG, CutPhotoDecodesAtFullSize)
{
    // a 64 x 48 gradient, and for each cut the pixels Pillow reads from the same bytes
    const qortest::ProcessResult r = qortest::runPython(
        "import io, sys\nfrom PIL import Image, ImageFile\nImageFile.LOAD_TRUNCATED_IMAGES = True\n"
        "im = Image.new('RGB', (64, 48))\n"
        "im.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])\n"
        "b = io.BytesIO(); im.save(b, 'JPEG', quality=90); data = b.getvalue()\n"
        "sys.stdout.write(data.hex() + '\\n')\n"
        "for cut in (len(data) - 2, len(data) * 3 // 4):\n"
        "    sys.stdout.write(str(cut) + ' ' + "
        "Image.open(io.BytesIO(data[:cut])).convert('RGB').tobytes().hex() + "
        "'\\n')\n");
    // The script's first line is the whole JPEG in hex. Each line after it holds the length of a
    // cut, a space, and the RGB bytes Pillow decoded from that many leading bytes.
    std::istringstream lines(r.out);
    std::string hex;
    ASSERT_TRUE(std::getline(lines, hex)) << r.out;
    const std::string jpeg = fromHex(hex);
    // The uncut picture serves as the reference for the exact comparison at the end of the loop.
    matrix<RGBA> full;
    ASSERT_TRUE(decode(jpeg, full));
    size_t cuts = 0;
    for (std::string line; std::getline(lines, line); ++cuts) {
        std::istringstream in(line);
        size_t cut = 0;
        in >> cut >> hex;
        // The variable hex is reused here for the pixels of this cut, which is fine because the
        // JPEG itself was already converted.
        const std::string want = fromHex(hex);
        matrix<RGBA> image;
        ASSERT_TRUE(decode(jpeg.substr(0, cut), image)) << "cut at " << cut;
        ASSERT_EQ(image.width(), 64u) << "cut at " << cut;
        ASSERT_EQ(image.height(), 48u) << "cut at " << cut;
        // Makes sure that 64 * 48 * 3 = 9216 bytes came back, since the loop below indexes them
        // without further checks.
        ASSERT_EQ(want.size(), size_t(64) * 48 * 3) << "cut at " << cut;
        // One number collects the largest deviation over all pixels, so a bad picture gives one
        // failure message rather than thousands. The missing part of alpha, 255 - p.a, enters the
        // same maximum, so transparent pixels count as errors too.
        int worst = 0;
        for (size_t i = 0; i < size_t(64) * 48; ++i) {
            // Both sides store rows from top to bottom without gaps, so pixel i is compared with
            // the bytes from 3 * i. For i = 65 that is x = 1, y = 1 and the bytes 195 to 197.
            const RGBA& p = image.data()[i];
            worst = std::max({worst, std::abs(p.r - static_cast<unsigned char>(want[3 * i])),
                              std::abs(p.g - static_cast<unsigned char>(want[3 * i + 1])),
                              std::abs(p.b - static_cast<unsigned char>(want[3 * i + 2])), 255 - p.a});
        }
        EXPECT_LE(worst, 3) << "cut at " << cut;
        // the rows before the cut are the photo's own
        EXPECT_EQ(image.at(5, 2).r, full.at(5, 2).r) << "cut at " << cut;
    }
    // If the script had stopped early, the loop would have run fewer times and still passed; this
    // count catches that.
    EXPECT_EQ(cuts, 2u);
}

struct Fixture {
    const char* file;
    const char* make; // writes the file in the current directory
    unsigned depth;   // 0: refused
};

// A later row may use the file of an earlier one, as cut.jpg does with baseline.jpg, so new rows
// that derive from others belong after them. The depth is the expected number of bytes per pixel:
// 1 for grey, 3 for RGB.
const Fixture kFixtures[] = {
    {"baseline.jpg", "convert -size 64x48 -seed 3 plasma:fractal -quality 90 baseline.jpg", 3},
    {"progressive.jpg", "convert -size 64x48 -seed 4 plasma:fractal -interlace JPEG progressive.jpg", 3},
    {"subsampled.jpg", "convert -size 33x17 -seed 5 plasma:fractal -sampling-factor 2x2 subsampled.jpg", 3},
    {"grey.jpg", "convert -size 31x9 gradient:white-black -type Grayscale grey.jpg", 1},
    {"cut.jpg", "head -c 1700 baseline.jpg > cut.jpg", 3},
    {"cmyk.jpg", "convert -size 16x8 gradient:red-blue -colorspace CMYK cmyk.jpg", 0},
};

// Holds the generated files for the whole suite in a static pointer, because googletest builds a
// new fixture object for each test and a normal member would run the tools again every time.
class JpegPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string script;
        for (const Fixture& f : kFixtures)
            script += std::string(f.make) + "\n";
        files_ = new qortest::MadeFiles(script);
    }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete, so it does not keep pointing at a destroyed
        // object.
        delete files_;
        files_ = nullptr;
    }
    static std::string path(const char* file) { return files_->path(file); }

    static qortest::MadeFiles* files_;
};

qortest::MadeFiles* JpegPixels::files_ = nullptr;

TEST_F(JpegPixels, DecodeAsImageMagickDoes)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : kFixtures) {
        const std::string bytes = qortest::readFile(path(f.file));
        PixelBuffer fromMemory, fromFile;
        const bool ok = qorhtml::readJPEGPixels(fromMemory, bytes.data(), bytes.size());
        EXPECT_EQ(qorhtml::readJPEGPixels(fromFile, path(f.file)), ok) << f.file;
        // The refused row has no pixels to compare, so it ends with the checks for an empty
        // picture and skips ImageMagick's output.
        if (f.depth == 0) {
            EXPECT_FALSE(ok) << f.file;
            EXPECT_EQ(fromMemory.width * fromMemory.height, 0u) << f.file;
            EXPECT_TRUE(fromMemory.data.empty()) << f.file;
            continue;
        }
        // A fatal assertion leaves the whole test, not just this row, so the fixtures after a
        // failing one are not examined in that run.
        ASSERT_TRUE(ok) << f.file;
        EXPECT_EQ(fromMemory.bytesPerPixel, f.depth) << f.file;
        EXPECT_EQ(fromFile.data, fromMemory.data) << f.file;
        const std::string size =
            qortest::runCommand("identify -format '%w %h' '" + path(f.file) + "' 2>/dev/null").out;
        EXPECT_EQ(size, std::to_string(fromMemory.width) + " " + std::to_string(fromMemory.height)) << f.file;
        // The output format follows the expected depth: asking for rgb: on the grey picture would
        // give three bytes per pixel and fail the size check below.
        const std::string magick = qortest::runCommand("/usr/bin/convert '" + path(f.file) + "' -depth 8 " +
                                                       (f.depth == 1 ? "gray:-" : "rgb:-") + " 2>/dev/null")
                                       .out;
        ASSERT_EQ(magick.size(), fromMemory.data.size()) << f.file;
        for (std::size_t i = 0; i < magick.size(); ++i)
            ASSERT_LE(std::abs(int(static_cast<unsigned char>(magick[i])) - int(fromMemory.data[i])), 1)
                << f.file << " byte " << i;
    }
}

// Views the pixels as raw bytes in memory order. The comparison with r, g, b, a sequences
// therefore relies on RGBA being four one-byte channels in that order without padding, and on rows
// stored back to back.
std::vector<unsigned char> bytesOf(const matrix<RGBA>& image)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    return std::vector<unsigned char>(bytes,
                                      bytes + std::size_t(image.width()) * image.height() * sizeof(RGBA));
}

// The printer's form is the screen's pixels made opaque RGBA (grey as grey RGB), from memory and
// from the file, and fails where the screen's form does.
TEST_F(JpegPixels, PrinterFormHasTheSamePixels)
{
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : kFixtures) {
        const std::string bytes = qortest::readFile(path(f.file));
        PixelBuffer pixels;
        // Both pictures start with pixels, so the emptiness checks for a refused file prove that
        // they were cleared.
        matrix<RGBA> fromMemory(2, 2), fromFile(2, 2);
        const bool ok = qorhtml::readJPEGPixels(pixels, bytes.data(), bytes.size());
        EXPECT_EQ(qorhtml::readJPEG(fromMemory, bytes.data(), int32_t(bytes.size())), ok) << f.file;
        EXPECT_EQ(qorhtml::readJPEG(fromFile, path(f.file)), ok) << f.file;
        if (!ok) {
            EXPECT_TRUE(fromMemory.empty()) << f.file;
            EXPECT_TRUE(fromFile.empty()) << f.file;
            continue;
        }
        // Sizes are asserted first because the byte comparison alone could not tell 64 x 48 from
        // 48 x 64.
        ASSERT_EQ(fromMemory.width(), pixels.width) << f.file;
        ASSERT_EQ(fromMemory.height(), pixels.height) << f.file;
        std::vector<unsigned char> want;
        const bool grey = pixels.bytesPerPixel == 1;
        // Expands the screen's pixels to four bytes each: a grey byte 80 becomes 80, 80, 80, 255,
        // and an RGB triple gets 255 appended. For grey the conditionals never read p[1] or p[2],
        // which would lie past the end of the data at the last pixel.
        for (std::size_t i = 0; i < pixels.data.size(); i += pixels.bytesPerPixel) {
            const unsigned char* p = &pixels.data[i];
            want.insert(want.end(), {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2], 255});
        }
        EXPECT_EQ(bytesOf(fromMemory), want) << f.file;
        EXPECT_EQ(bytesOf(fromFile), want) << f.file;
    }
}

// A file without its end marker decodes completely; one cut in the middle of its scan keeps
// its size and the rows that arrived.
TEST_F(JpegPixels, CutFilesDecodeAtFullSize)
{
    ASSERT_TRUE(files_->made());
    const std::string whole = qortest::readFile(path("baseline.jpg"));
    PixelBuffer full, noEnd, half;
    ASSERT_TRUE(qorhtml::readJPEGPixels(full, whole.data(), whole.size()));
    // The last two bytes are the end marker FF D9. All the scan data is still there, so the pixels
    // must match exactly and not just nearly.
    ASSERT_TRUE(qorhtml::readJPEGPixels(noEnd, whole.data(), whole.size() - 2));
    EXPECT_EQ(noEnd.data, full.data);
    ASSERT_TRUE(qorhtml::readJPEGPixels(half, whole.data(), whole.size() / 2));
    EXPECT_EQ(half.width, full.width);
    EXPECT_EQ(half.height, full.height);
    // The comparison stops after the first row of blocks, 8 rows of 64 * 3 = 192 bytes. Rows
    // further down may come after the cut and are not promised to match.
    const std::size_t firstRows = std::size_t(full.width) * 3 * 8;
    EXPECT_EQ(std::vector<unsigned char>(half.data.begin(), half.data.begin() + long(firstRows)),
              std::vector<unsigned char>(full.data.begin(), full.data.begin() + long(firstRows)));
}

// Frame headers claiming too much, and broken data, give the empty picture; no raster is
// allocated for a size past 4096 x 4096 pixels.
TEST_F(JpegPixels, RefusedWithoutTheRaster)
{
    ASSERT_TRUE(files_->made());
    const std::string jpeg = qortest::readFile(path("baseline.jpg"));
    // Patches a copy of the good file, so the cases do not affect each other and jpeg stays intact
    // for the last checks.
    auto withSize = [&](unsigned w, unsigned h) {
        std::string out = jpeg;
        const std::size_t sof = out.find("\xFF\xC0");
        out[sof + 5] = static_cast<char>(h >> 8);
        out[sof + 6] = static_cast<char>(h);
        out[sof + 7] = static_cast<char>(w >> 8);
        out[sof + 8] = static_cast<char>(w);
        return out;
    };
    struct Case {
        const char* what;
        std::string data;
    };
    // 4097 x 4096 is the narrowest step past the limit in width: 16,781,312 pixels against the
    // 16,777,216 of 4096 x 4096.
    const Case cases[] = {
        {"65000 x 65000", withSize(65000, 65000)}, {"4097 x 4096", withSize(4097, 4096)},
        {"zero height", withSize(64, 0)},          {"start marker only", "\xFF\xD8"},
        {"garbage", std::string(300, 'Z')},        {"header only", jpeg.substr(0, 200)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Constructing the probe sets the recorded maximum back to 0, so it has to be made anew
        // for each case. The small picture built after it is counted too, but stays far below the
        // bound.
        qortest::LargestAllocation probe;
        PixelBuffer image(2, 2, 3, 0);
        EXPECT_FALSE(qorhtml::readJPEGPixels(image, cases[i].data.data(), cases[i].data.size()))
            << "case " << i << ": " << cases[i].what;
        EXPECT_TRUE(image.data.empty()) << "case " << i;
        EXPECT_LT(probe.bytes(), 1u << 20) << "case " << i << ": " << cases[i].what;
    }
    PixelBuffer image;
    // The pointer is valid and the length is 0, so the refusal has to come from the length.
    EXPECT_FALSE(qorhtml::readJPEGPixels(image, jpeg.data(), 0));
    EXPECT_FALSE(qorhtml::readJPEGPixels(image, "/nonexistent/picture.jpg"));
}

} // namespace
