#include "common/image/jpeg_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using qorhtml::matrix;
using qorhtml::RGBA;

namespace {

// A small baseline JPEG from Pillow, 16 x 8 of one colour.
std::string pillowJPEG()
{
    const qortest::ProcessResult r =
        qortest::runPython("import io, sys\nfrom PIL import Image\nb = io.BytesIO()\n"
                           "Image.new('RGB', (16, 8), (200, 100, 50)).save(b, 'JPEG', quality=95)\n"
                           "sys.stdout.write(b.getvalue().hex())\n");
    std::string out;
    for (size_t i = 0; i + 1 < r.out.size(); i += 2)
        out += static_cast<char>(std::stoi(r.out.substr(i, 2), nullptr, 16));
    return out;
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
        {"no end marker", jpeg.substr(0, jpeg.size() - 2)},
        {"half", jpeg.substr(0, jpeg.size() / 2)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        image = matrix<RGBA>(2, 2);
        EXPECT_FALSE(decode(cases[i].data, image)) << "case " << i << ": " << cases[i].what;
    }
    EXPECT_FALSE(qorhtml::readJPEG(image, jpeg.data(), -1));
    EXPECT_FALSE(qorhtml::readJPEG(image, "no-such-file.jpg"));
    EXPECT_TRUE(image.empty());
}

} // namespace
