#include "prt/font_cache.h"

#include "prt/font_fixtures.h"
#include "prt/freetype_seam.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace qorprt {
namespace {

using test::Seam;

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QOR_PRT_FONT_DIRS", test::dejavuDir().c_str(), 1);
        Seam::reset();
    }
    void TearDown() override { Seam::reset(); }
};

TEST_F(FontCacheTest, FifthFontEvictsTheLeastRecentWhichLoadsAgain)
{
    FontCache cache(Seam::calls());
    struct Step {
        std::string family;
        int size;
        int style;
        int faces;         // faces opened so far
        const char* order; // the families' first letters, most recent first ("-" a fresh entry)
    };
    const Step steps[] = {
        {"dejavu sans", 24, 0, 1, "s---"},      {"dejavu serif", 24, 0, 2, "rs--"},
        {"dejavu sans mono", 24, 0, 3, "mrs-"}, {"dejavu sans", 24, 0x700, 4, "bmrs"}, // "b": the bold one
        {"dejavu sans", 24, 0, 4, "sbmr"},  // a hit: moved to the front
        {"dejavu sans", 20, 0, 5, "zsbm"},  // "z": another size; evicts "dejavu serif"
        {"dejavu serif", 24, 0, 6, "rzsb"}, // evicted, so loaded again; evicts mono
        {"dejavu sans", 20, 0, 6, "zrsb"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        TextRenderer& r = cache.select(steps[i].family, steps[i].size, steps[i].style, "times");
        EXPECT_EQ(&r, &cache.renderer()) << "step " << i;
        EXPECT_TRUE(r.has_face()) << "step " << i;
        EXPECT_EQ(Seam::faces, steps[i].faces) << "step " << i;
        std::string order;
        for (int e = 0; e < FontCache::kEntries; ++e) {
            const FontCache::FontEntry& entry = cache.entry(e);
            if (!entry.used)
                order += '-';
            else if (entry.style == 0x700)
                order += 'b';
            else if (entry.size == 20)
                order += 'z';
            else
                order += entry.family == "dejavu sans" ? 's' : entry.family == "dejavu serif" ? 'r' : 'm';
        }
        EXPECT_EQ(order, steps[i].order) << "step " << i;
    }
}

TEST_F(FontCacheTest, AFontThatCannotLoadFallsBackAndKeepsItsRequest)
{
    FontCache cache(Seam::calls());
    // a fresh entry matches no request, not even the empty one; its renderer, whose selection
    // starts empty, takes the empty request as the one it has and loads nothing
    EXPECT_FALSE(cache.select("", 0, 0, "dejavu sans").has_face());
    EXPECT_TRUE(cache.entry(0).used);
    EXPECT_EQ(Seam::faces, 0);

    Seam::failFacePath = "Serif";
    TextRenderer& r = cache.select("dejavu serif", 24, 0x700, "dejavu sans");
    EXPECT_EQ(Seam::faces, 2); // the serif face failed, then the default family loaded
    EXPECT_TRUE(r.has_face());
    EXPECT_EQ(cache.entry(0).family, "dejavu serif");
    TextRenderer sans;
    ASSERT_TRUE(sans.select_font("dejavu sans", 24, 0x700));
    EXPECT_EQ(r.text_width("Total"), sans.text_width("Total"));
    // the next request for it is a hit: no face is opened
    cache.select("dejavu sans", 12, 0, "dejavu sans");
    EXPECT_EQ(&cache.select("dejavu serif", 24, 0x700, "dejavu sans"), &r);
    EXPECT_EQ(Seam::faces, 3);
}

} // namespace
} // namespace qorprt
