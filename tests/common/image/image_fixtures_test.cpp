// Every fixture that tests/common/image/make_image_fixtures.py writes decodes to
// the pixels Pillow reads from the same file; cut and damaged copies fail cleanly.
#include "common/image/bmp_reader.h"
#include "common/image/jpeg_reader.h"
#include "common/image/png_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using qorhtml::matrix;
using qorhtml::RGBA;

namespace {

// One line of the manifest. The tolerance is the largest difference allowed in any channel of any
// pixel; 0 demands equal pixels.
struct Fixture {
    std::string kind, name, file;
    unsigned width = 0, height = 0;
    int tolerance = 0;
};

// Runs the Python script once and shares its folder and the parsed manifest among all tests. The
// two decode helpers pick a reader by the manifest's kind, so that each test can loop over the
// three formats alike.
class ImageFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new qortest::TempDir();
        const qortest::ProcessResult r = qortest::runCommand(
            "/usr/bin/python3 " + qortest::sourcePath("tests/common/image/make_image_fixtures.py") + " " +
            dir_->path());
        // A failed assertion returns from here with fixtures_ still empty, and the loops over it
        // then do nothing.
        ASSERT_EQ(r.status, 0) << "fixture script failed";
        std::istringstream manifest(qortest::readFile(dir_->path() + "/manifest.txt"));
        for (std::string line; std::getline(manifest, line);) {
            std::istringstream in(line);
            Fixture f;
            // A line that does not yield all six fields is skipped; the counts in
            // DecodeAsPillowDoes guard against losing many that way.
            if (in >> f.kind >> f.name >> f.file >> f.width >> f.height >> f.tolerance)
                fixtures_.push_back(f);
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
        // Setup appends to the list, so without this a repeated run in the same process would hold
        // every fixture twice.
        fixtures_.clear();
    }

    static std::string path(const std::string& file) { return dir_->path() + "/" + file; }

    // Any kind other than bmp and png goes to the JPEG reader, here and in decodeFile.
    static bool decodeMemory(const std::string& kind, const std::string& data, matrix<RGBA>& image)
    {
        if (kind == "bmp")
            return qorhtml::readBMP(image, data.data(), int32_t(data.size()), nullptr);
        if (kind == "png")
            return qorhtml::readPNG(image, data.data(), uint32_t(data.size()));
        return qorhtml::readJPEG(image, data.data(), int32_t(data.size()));
    }
    static bool decodeFile(const std::string& kind, const std::string& file, matrix<RGBA>& image)
    {
        if (kind == "bmp")
            return qorhtml::readBMP(image, file, nullptr);
        if (kind == "png")
            return qorhtml::readPNG(image, file);
        return qorhtml::readJPEG(image, file);
    }

    static qortest::TempDir* dir_;
    static std::vector<Fixture> fixtures_;
};

qortest::TempDir* ImageFixtures::dir_ = nullptr;
std::vector<Fixture> ImageFixtures::fixtures_;

// The largest per-channel difference, or -1 when the sizes differ.
int difference(const matrix<RGBA>& image, const std::string& want)
{
    // The loop below indexes both buffers by want's size, so the sizes must agree first. The -1
    // fails the caller's diff >= 0 test whatever the tolerance.
    if (want.size() != size_t(image.width()) * image.height() * 4)
        return -1;
    const auto* got = reinterpret_cast<const unsigned char*>(image.data());
    int worst = 0;
    // The expected bytes pass through unsigned char because plain char may be signed: 0xFF would
    // read as -1 and differ from 255 by 256 instead of 0.
    for (size_t i = 0; i < want.size(); ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(static_cast<unsigned char>(want[i]))));
    return worst;
}

TEST_F(ImageFixtures, DecodeAsPillowDoes)
{
    // Keeps the test from passing on an empty or shortened manifest; the counts at the end do the
    // same for each format.
    ASSERT_GT(fixtures_.size(), 90u);
    int counts[3] = {0, 0, 0};
    for (const Fixture& f : fixtures_) {
        counts[f.kind == "bmp" ? 0 : f.kind == "png" ? 1 : 2]++;
        const std::string want = qortest::readFile(path(f.name + ".rgba"));
        const std::string data = qortest::readFile(path(f.file));
        matrix<RGBA> image;
        ASSERT_TRUE(decodeMemory(f.kind, data, image)) << f.name;
        EXPECT_EQ(image.width(), f.width) << f.name;
        EXPECT_EQ(image.height(), f.height) << f.name;
        const int diff = difference(image, want);
        EXPECT_TRUE(diff >= 0 && diff <= f.tolerance) << f.name << ": differs by " << diff;

        matrix<RGBA> fromFile;
        ASSERT_TRUE(decodeFile(f.kind, path(f.file), fromFile)) << f.name;
        // The sizes are compared first, so std::equal runs only when both images hold the same
        // number of pixels.
        EXPECT_TRUE(
            fromFile.width() == image.width() && fromFile.height() == image.height() &&
            std::equal(image.data(), image.data() + size_t(image.width()) * image.height(), fromFile.data()))
            << f.name << ": file and memory forms differ";
    }
    EXPECT_GE(counts[0], 40);
    EXPECT_GE(counts[1], 40);
    EXPECT_GE(counts[2], 6);
}

TEST_F(ImageFixtures, RefusedFiles)
{
    std::istringstream list(qortest::readFile(path("refuse.txt")));
    int n = 0;
    // Each entry is a kind and a file name, and both the path and the memory form must refuse it.
    for (std::string kind, file; list >> kind >> file; ++n) {
        matrix<RGBA> image;
        EXPECT_FALSE(decodeFile(kind, path(file), image)) << file;
        EXPECT_FALSE(decodeMemory(kind, qortest::readFile(path(file)), image)) << file;
    }
    // Without this a missing list would pass with nothing checked.
    EXPECT_GT(n, 0);
}

// The byte ranges of a JPEG that hold entropy-coded data: from the end of each scan header to the
// next marker (restart markers and stuffed bytes belong to the data).
std::vector<std::pair<size_t, size_t>> entropyRanges(const std::string& d)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    auto at = [&d](size_t i) { return static_cast<unsigned char>(d[i]); };
    // Skips the two-byte start-of-image marker.
    size_t i = 2;
    while (i + 4 <= d.size() && at(i) == 0xFF && at(i + 1) != 0xD9) {
        // A segment's length counts its own two bytes but not the marker's. A segment at 2 with
        // length 16 therefore ends at 2 + 2 + 16 = 20.
        const size_t next = i + 2 + (size_t(at(i + 2)) << 8 | at(i + 3));
        if (at(i + 1) != 0xDA) {
            i = next;
            continue;
        }
        size_t j = next;
        // Stops at an FF that begins a real marker: FF 00 is a stuffed data byte and FF D0 to FF
        // D7 are restarts, so these are passed over, while FF C4 or FF D9 ends the range.
        while (j + 1 < d.size() &&
               !(at(j) == 0xFF && at(j + 1) != 0 && (at(j + 1) < 0xD0 || at(j + 1) > 0xD7)))
            ++j;
        ranges.emplace_back(next, j);
        // Resumes at the marker that ended the data, so a file with several scans gives a range
        // for each.
        i = j;
    }
    return ranges;
}

// A file cut short: a PNG fails. A JPEG fails when cut before its first scan, and decodes at its
// full size when the cut falls in its entropy-coded data (the rows that came, the rest completed by
// the library); a cut inside a scan header or a later marker segment may go either way. A BMP
// run-length stream may end before its end-of-bitmap code, so a cut BMP may decode to the same pixels.
TEST_F(ImageFixtures, TruncatedFail)
{
    for (const Fixture& f : fixtures_) {
        const std::string data = qortest::readFile(path(f.file));
        matrix<RGBA> full;
        ASSERT_TRUE(decodeMemory(f.kind, data, full)) << f.name;
        // Up to 1500 bytes every length is tried; beyond that roughly 700 cuts are spread over the
        // file, so 7000 bytes give a step of 10.
        const size_t step = data.size() > 1500 ? data.size() / 700 : 1;
        const std::vector<std::pair<size_t, size_t>> entropy =
            f.kind == "jpeg" ? entropyRanges(data) : std::vector<std::pair<size_t, size_t>>();
        if (f.kind == "jpeg") {
            ASSERT_FALSE(entropy.empty()) << f.name;
        }
        int decodedCuts = 0;
        for (size_t n = 0; n < data.size(); n += step) {
            matrix<RGBA> image;
            const std::string cut = data.substr(0, n);
            const bool ok = decodeMemory(f.kind, cut, image);
            const bool whole = ok && image.width() == full.width() && image.height() == full.height();
            if (f.kind == "png") {
                EXPECT_FALSE(ok) << f.name << " cut to " << n;
            } else if (f.kind == "jpeg") {
                // Both ends count: a cut to n bytes keeps 0 to n - 1, so n equal to the end keeps
                // all of the scan's data and loses only the marker after it.
                const bool inData = std::any_of(entropy.begin(), entropy.end(),
                                                [n](const auto& r) { return n >= r.first && n <= r.second; });
                // A cut at or before this position removes the first scan marker itself.
                if (n <= data.find("\xFF\xDA")) {
                    EXPECT_FALSE(ok) << f.name << " cut to " << n;
                } else if (inData) {
                    EXPECT_TRUE(whole) << f.name << " cut to " << n;
                    ++decodedCuts;
                } else {
                    EXPECT_TRUE(!ok || whole) << f.name << " cut to " << n;
                }
            } else {
                EXPECT_TRUE(!ok || (whole && std::equal(full.data(),
                                                        full.data() + size_t(full.width()) * full.height(),
                                                        image.data())))
                    << f.name << " cut to " << n;
            }
        }
        if (f.kind == "jpeg") {
            // Shows that the cuts really reached the scan data, so the branch above was not passed
            // over.
            EXPECT_GT(decodedCuts, 10) << f.name;
        }
        // a file cut at two thirds: in the data of a JPEG, in the rows of the others
        const size_t third = data.size() * 2 / 3;
        const std::string cutFile = dir_->write("cut/" + f.file, data.substr(0, third));
        matrix<RGBA> image;
        const bool ok = decodeFile(f.kind, cutFile, image);
        if (f.kind == "jpeg") {
            const bool inData = std::any_of(entropy.begin(), entropy.end(), [third](const auto& r) {
                return third >= r.first && third <= r.second;
            });
            if (inData) {
                EXPECT_TRUE(ok && image.width() == full.width() && image.height() == full.height()) << f.name;
            }
        } else {
            // Stricter than the loop above for a BMP: at this one cut it must fail, even if it is
            // run-length coded.
            EXPECT_FALSE(ok) << f.name;
        }
    }
}

// Damaged copies: every reader returns, whatever it decides.
TEST_F(ImageFixtures, DamagedCopiesReturn)
{
    // A fixed seed gives the same damage on every run, so a failure can be repeated. The generator
    // relies on unsigned wrap-around, and the shift drops the low bits, which repeat soonest.
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const Fixture& f : fixtures_) {
        const std::string data = qortest::readFile(path(f.file));
        for (int round = 0; round < 40; ++round) {
            std::string damaged = data;
            // One to four bytes are overwritten, not single bits flipped; two writes may hit the
            // same place.
            const int flips = 1 + int(next() % 4);
            for (int k = 0; k < flips; ++k)
                damaged[next() % damaged.size()] = static_cast<char>(next());
            matrix<RGBA> image;
            const bool ok = decodeMemory(f.kind, damaged, image);
            if (ok) {
                // Success or refusal are both accepted, but a decoded image must stay within
                // 16,777,216 pixels. The product is taken in 64 bits because 65536 x 65536 would
                // wrap to 0 in 32.
                EXPECT_LE(uint64_t(image.width()) * image.height(), uint64_t(4096) * 4096) << f.name;
            }
        }
    }
}

} // namespace
