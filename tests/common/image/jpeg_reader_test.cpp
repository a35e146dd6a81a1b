#include "common/image/jpeg_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

using qorhtml::matrix;
using qorhtml::RGBA;

namespace {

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
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w);
    return jpeg;
}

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
    const RGBA p = image.at(7, 3);
    EXPECT_NEAR(p.r, 200, 3);
    EXPECT_NEAR(p.g, 100, 3);
    EXPECT_NEAR(p.b, 50, 3);
    EXPECT_EQ(p.a, 255);

    struct Case {
        const char* what;
        std::string data;
    };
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
        image = matrix<RGBA>(2, 2);
        EXPECT_FALSE(decode(cases[i].data, image)) << "case " << i << ": " << cases[i].what;
    }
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
    std::istringstream lines(r.out);
    std::string hex;
    ASSERT_TRUE(std::getline(lines, hex)) << r.out;
    const std::string jpeg = fromHex(hex);
    matrix<RGBA> full;
    ASSERT_TRUE(decode(jpeg, full));
    size_t cuts = 0;
    for (std::string line; std::getline(lines, line); ++cuts) {
        std::istringstream in(line);
        size_t cut = 0;
        in >> cut >> hex;
        const std::string want = fromHex(hex);
        matrix<RGBA> image;
        ASSERT_TRUE(decode(jpeg.substr(0, cut), image)) << "cut at " << cut;
        ASSERT_EQ(image.width(), 64u) << "cut at " << cut;
        ASSERT_EQ(image.height(), 48u) << "cut at " << cut;
        ASSERT_EQ(want.size(), size_t(64) * 48 * 3) << "cut at " << cut;
        int worst = 0;
        for (size_t i = 0; i < size_t(64) * 48; ++i) {
            const RGBA& p = image.data()[i];
            worst = std::max({worst, std::abs(p.r - static_cast<unsigned char>(want[3 * i])),
                              std::abs(p.g - static_cast<unsigned char>(want[3 * i + 1])),
                              std::abs(p.b - static_cast<unsigned char>(want[3 * i + 2])), 255 - p.a});
        }
        EXPECT_LE(worst, 3) << "cut at " << cut;
        // the rows before the cut are the photo's own
        EXPECT_EQ(image.at(5, 2).r, full.at(5, 2).r) << "cut at " << cut;
    }
    EXPECT_EQ(cuts, 2u);
}

} // namespace
