// The screen's JPEG decoding against ImageMagick on pictures it writes: baseline, progressive
// and grey byte for byte (within 1), a cut file at full size, CMYK refused, sizes bounded.
#include "common/image/jpeg_pixels.h"
#include "common/image/pixel_buffer.h"
#include "largest_allocation.h"
#include "made_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using qorhtml::PixelBuffer;

namespace {

struct Fixture {
    const char* file;
    const char* make; // writes the file in the current directory
    unsigned depth;   // 0: refused
};

// The rows run as one script in this order, in one folder. cut.jpg is the first 1700 bytes of
// baseline.jpg, so the baseline row has to stay before it. The fixed seeds keep the plasma
// pictures the same from run to run.
const Fixture kFixtures[] = {
    {"baseline.jpg", "convert -size 64x48 -seed 3 plasma:fractal -quality 90 baseline.jpg", 3},
    {"progressive.jpg", "convert -size 64x48 -seed 4 plasma:fractal -interlace JPEG progressive.jpg", 3},
    {"subsampled.jpg", "convert -size 33x17 -seed 5 plasma:fractal -sampling-factor 2x2 subsampled.jpg", 3},
    {"grey.jpg", "convert -size 31x9 gradient:white-black -type Grayscale grey.jpg", 1},
    {"cut.jpg", "head -c 1700 baseline.jpg > cut.jpg", 3},
    {"cmyk.jpg", "convert -size 16x8 gradient:red-blue -colorspace CMYK cmyk.jpg", 0},
};

class JpegPixels : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the outside tools run once
    // and the tests share the folder. They may read the files but must not change them.
    static void SetUpTestSuite()
    {
        std::string script;
        for (const Fixture& f : kFixtures)
            script += std::string(f.make) + "\n";
        files_ = new qortest::MadeFiles(script);
    }
    static void TearDownTestSuite()
    {
        // Deleting the object ends the life of the temporary folder, so no path from path() may be
        // used after this.
        delete files_;
        files_ = nullptr;
    }
    static std::string path(const char* file) { return files_->path(file); }

    static qortest::MadeFiles* files_;
};

qortest::MadeFiles* JpegPixels::files_ = nullptr;

TEST_F(JpegPixels, DecodeAsImageMagickDoes)
{
    // The script stops at its first failing command, so without this check a missing tool would
    // show up as puzzling decoding errors further down.
    ASSERT_TRUE(files_->made());
    for (const Fixture& f : kFixtures) {
        const std::string bytes = qortest::readFile(path(f.file));
        PixelBuffer fromMemory, fromFile;
        // The result from memory is the reference: the overload taking a path must succeed or fail
        // exactly where this one does.
        const bool ok = qorhtml::readJPEGPixels(fromMemory, bytes.data(), bytes.size());
        EXPECT_EQ(qorhtml::readJPEGPixels(fromFile, path(f.file)), ok) << f.file;
        if (f.depth == 0) {
            EXPECT_FALSE(ok) << f.file;
            EXPECT_EQ(fromMemory.width * fromMemory.height, 0u) << f.file;
            EXPECT_TRUE(fromMemory.data.empty()) << f.file;
            continue;
        }
        ASSERT_TRUE(ok) << f.file;
        EXPECT_EQ(fromMemory.bytesPerPixel, f.depth) << f.file;
        EXPECT_EQ(fromFile.data, fromMemory.data) << f.file;
        const std::string size =
            qortest::runCommand("identify -format '%w %h' '" + path(f.file) + "' 2>/dev/null").out;
        EXPECT_EQ(size, std::to_string(fromMemory.width) + " " + std::to_string(fromMemory.height)) << f.file;
        // The gray: and rgb: outputs are bare samples without a header, one byte each at depth 8.
        // baseline.jpg must therefore give 64 * 48 * 3 = 9216 bytes and grey.jpg 31 * 9 = 279.
        const std::string magick = qortest::runCommand("/usr/bin/convert '" + path(f.file) + "' -depth 8 " +
                                                       (f.depth == 1 ? "gray:-" : "rgb:-") + " 2>/dev/null")
                                       .out;
        ASSERT_EQ(magick.size(), fromMemory.data.size()) << f.file;
        // The equal sizes asserted above keep both indexes in range. The cast through unsigned
        // char matters where char is signed: a sample of 255 would otherwise count as -1.
        for (std::size_t i = 0; i < magick.size(); ++i)
            ASSERT_LE(std::abs(int(static_cast<unsigned char>(magick[i])) - int(fromMemory.data[i])), 1)
                << f.file << " byte " << i;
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
    ASSERT_TRUE(qorhtml::readJPEGPixels(noEnd, whole.data(), whole.size() - 2));
    EXPECT_EQ(noEnd.data, full.data);
    ASSERT_TRUE(qorhtml::readJPEGPixels(half, whole.data(), whole.size() / 2));
    EXPECT_EQ(half.width, full.width);
    EXPECT_EQ(half.height, full.height);
    // Eight rows are the height of one JPEG block, here 64 * 3 * 8 = 1536 bytes. They lie early in
    // the scan, so half of the file is enough to restore them exactly.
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
    // After the two marker bytes come a two-byte length and one precision byte, so the height
    // starts at offset 5 and the width at 7, high byte first: 4097 is 0x1001 and becomes 0x10,
    // 0x01. The search needs a baseline file, since a progressive one marks its frame with FF C2.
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
    const Case cases[] = {
        {"65000 x 65000", withSize(65000, 65000)}, {"4097 x 4096", withSize(4097, 4096)},
        {"zero height", withSize(64, 0)},          {"start marker only", "\xFF\xD8"},
        {"garbage", std::string(300, 'Z')},        {"header only", jpeg.substr(0, 200)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qortest::LargestAllocation probe;
        // The picture starts out filled, so finding it empty afterwards proves that the refusal
        // cleared it.
        PixelBuffer image(2, 2, 3, 0);
        EXPECT_FALSE(qorhtml::readJPEGPixels(image, cases[i].data.data(), cases[i].data.size()))
            << "case " << i << ": " << cases[i].what;
        EXPECT_TRUE(image.data.empty()) << "case " << i;
        // The bound is 1 MiB, while an RGB raster of 4097 x 4096 would take about 50 million
        // bytes, so allocating before checking the size would show here.
        EXPECT_LT(probe.bytes(), 1u << 20) << "case " << i << ": " << cases[i].what;
    }
    PixelBuffer image;
    EXPECT_FALSE(qorhtml::readJPEGPixels(image, jpeg.data(), 0));
    EXPECT_FALSE(qorhtml::readJPEGPixels(image, "/nonexistent/picture.jpg"));
}

} // namespace
