#include "common/image/largest_allocation.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_backend.h"
#include "prt/band_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;

// A black 4 x 2 P4 bitmap as a barcode arrives: a Netpbm data URL.
const std::string kBars = test::dataUrl("x-portable-bitmap", std::string("P4\n4 2\n\xF0\xF0", 9));

// Pictures of img elements through the engine: the same data URL twice decodes once; a size
// from the attributes scales the picture, up to five square printer widths of dots.
TEST(PrintedDocument, ImagesOfImgElements)
{
    test::BandBackend backend;
    MonoBitmap band = backend.render("<img src=\"" + kBars + "\"><br><img src=\"" + kBars + "\">", 64, 64);
    EXPECT_EQ(backend.images.images.size(), 1u);
    EXPECT_EQ(test::countDots(band), 16); // two 4 x 2 pictures at their own size

    band = backend.render("<img src=\"" + kBars + "\" width=\"40\" height=\"10\">", 64, 64);
    EXPECT_EQ(test::countDots(band), 400);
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
        EXPECT_EQ(test::countDots(band) > 0, cases[i].drawn) << "case " << i;
        if (qortest::LargestAllocation::measures()) {
            EXPECT_LT(probe.bytes(), std::size_t(8) << 20) << "case " << i;
        }
    }
}

} // namespace
} // namespace qorprt
