#include "common/base/base64.h"
#include "common/image/largest_allocation.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;

// A black 4 x 2 P4 bitmap as a barcode arrives: a Netpbm data URL.
const std::string kBars = [] {
    const std::string bytes("P4\n4 2\n\xF0\xF0", 9);
    std::string text(32, '\0');
    text.resize(
        std::size_t(qorhtml::base64Encode(bytes.data(), int(bytes.size()), &text[0], int(text.size()))));
    return "data:image/x-portable-bitmap;base64," + text;
}();

int dots(const MonoBitmap& b)
{
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            n += b.getPixel(x, y);
    return n;
}

// Pictures of img elements through the engine: the same data URL twice decodes once; a size
// from the attributes scales the picture, up to five square printer widths of dots.
TEST(PrintedDocument, ImagesOfImgElements)
{
    test::BandBackend backend;
    MonoBitmap band = backend.render("<img src=\"" + kBars + "\"><br><img src=\"" + kBars + "\">", 64, 64);
    EXPECT_EQ(backend.images.images.size(), 1u);
    EXPECT_EQ(dots(band), 16); // two 4 x 2 pictures at their own size

    band = backend.render("<img src=\"" + kBars + "\" width=\"40\" height=\"10\">", 64, 64);
    EXPECT_EQ(dots(band), 400);
    EXPECT_EQ(backend.images.images.size(), 1u); // still the one decoded picture

    struct Case {
        const char* size;
        bool drawn;
    };
    const Case cases[] = {{"width=\"1000\" height=\"737\"", true},
                          {"width=\"1000\" height=\"800\"", false},
                          {"width=\"70000\" height=\"70000\"", false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qortest::LargestAllocation probe;
        band = backend.render("<img src=\"" + kBars + "\" " + cases[i].size + ">", 384, 64);
        EXPECT_EQ(dots(band) > 0, cases[i].drawn) << "case " << i;
        if (qortest::LargestAllocation::measures()) {
            EXPECT_LT(probe.bytes(), std::size_t(8) << 20) << "case " << i;
        }
    }
}

} // namespace
} // namespace qorprt
