/*
 * Checks how the folder setting becomes a list of folders, and when the process-wide font list is
 * filled. The second test walks one process through three lookups in a fixed order: no fonts, one
 * font, then a second font that must stay unseen. Each step relies on the list state left by the
 * one before.
 */
#include "prt/font_list.h"

#include "prt/font_fixtures.h"
#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qorprt {
namespace {

TEST(FontList, FolderSetting)
{
    using Dirs = std::vector<std::string>;
    struct Case {
        std::string setting;
        std::string home;
        Dirs want;
    };
    // A non-empty setting replaces the default folders, even ":", which leaves none. Empty pieces
    // are dropped and spaces kept, so "/a:/b c::/d:" gives three folders.
    const Case cases[] = {
        {"", "/home/u", {"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.local/share/fonts"}},
        {"", "", {"/usr/share/fonts", "/usr/local/share/fonts"}},
        {"/a", "/home/u", {"/a"}},
        {"/a:/b c::/d:", "", {"/a", "/b c", "/d"}},
        {":", "/home/u", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parse_font_dirs(cases[i].setting, cases[i].home), cases[i].want) << "case " << i;
}

// The process-wide list: scanned by the first lookup, again by every lookup while it is empty,
// never once it holds a face.
TEST(FontList, EmptyListRescansFilledListStays)
{
    // the first lookup of the process
    if (!qortest::freshProcess())
        return;
    qortest::TempDir dir;
    const std::string fonts = dir.path() + "/fonts";
    ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
    ASSERT_EQ(setenv("QOR_PRT_FONT_DIRS", (dir.path() + "/missing:" + fonts).c_str(), 1), 0);
    EXPECT_EQ(font_dirs(), (std::vector<std::string>{dir.path() + "/missing", fonts}));

    // Values no lookup would produce show that a failed one leaves both outputs alone.
    std::string path = "untouched";
    int index = 7;
    EXPECT_FALSE(find_font_file(path, index, "dejavu sans", 0));
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(font_list_snapshot().empty());

    ASSERT_EQ(symlink(test::dejavu("DejaVuSans.ttf").c_str(), (fonts + "/sans.ttf").c_str()), 0);
    EXPECT_TRUE(find_font_file(path, index, "dejavu sans", 0x700));
    EXPECT_EQ(path, fonts + "/sans.ttf");
    EXPECT_EQ(index, 0);

    // The list already holds the sans face, so this file is not noticed and the serif request gets
    // the only face there is.
    ASSERT_EQ(symlink(test::dejavu("DejaVuSerif.ttf").c_str(), (fonts + "/serif.ttf").c_str()), 0);
    EXPECT_TRUE(find_font_file(path, index, "dejavu serif", 0));
    EXPECT_EQ(path, fonts + "/sans.ttf");
    const std::vector<FontFace> faces = font_list_snapshot();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].family, "dejavu sans");
}

} // namespace
} // namespace qorprt
