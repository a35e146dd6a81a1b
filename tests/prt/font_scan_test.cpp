#include "prt/font_scan.h"

#include "prt/font_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qorprt {
namespace {

using test::realPath;

// A FreeType library for the length of a test.
class Library {
public:
    Library() { EXPECT_EQ(FT_Init_FreeType(&library_), 0); }
    ~Library() { FT_Done_FreeType(library_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// Faces by (real path, index), failing on a face met twice.
std::map<std::pair<std::string, int>, FontFace> byFile(const std::vector<FontFace>& faces)
{
    std::map<std::pair<std::string, int>, FontFace> out;
    for (const FontFace& face : faces)
        EXPECT_TRUE(out.emplace(std::make_pair(realPath(face.path), face.index), face).second)
            << "scanned twice: " << face.path << " " << face.index;
    return out;
}

TEST(FontScan, FixtureFolderGivesEveryFaceOnceWithFontToolsStyles)
{
    const auto fixtures = test::makeFontFixtures();
    Library library;
    const std::vector<FontFace> faces = scan_font_dir(library.get(), fixtures->scan);
    const auto found = byFile(faces);

    struct Case {
        std::string file; // below scan/
        int index;
        std::string family;
        unsigned style;
    };
    const Case cases[] = {
        {"collection.ttc", 0, "dejavu sans", 0},           {"collection.ttc", 1, "dejavu sans", 0x700},
        {"collection.ttc", 2, "dejavu serif", 0},          {"renamed/times.ttf", 0, "times new roman", 0},
        {"renamed/NOOS2.TTF", 0, "plain bold", 0x700}, // no OS/2 table: the bold flag gives weight 7
        {"sub/deeper/mono.ttf", 0, "dejavu sans mono", 0},
    };
    // the ".fon" files and folder, the metrics file, the text file, the pipe, the dangling link and
    // the links back up the tree add nothing
    EXPECT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = realPath(fixtures->scan + "/" + cases[i].file);
        const auto it = found.find({path, cases[i].index});
        ASSERT_NE(it, found.end()) << "case " << i;
        EXPECT_EQ(it->second.family, cases[i].family) << "case " << i;
        EXPECT_EQ(it->second.style, cases[i].style) << "case " << i;
        const auto oracle = fixtures->styles.find({path, cases[i].index});
        ASSERT_NE(oracle, fixtures->styles.end()) << "case " << i;
        EXPECT_EQ(it->second.style, oracle->second) << "case " << i;
    }
    // folders are listed in name order, a folder scanned where it stands: "again" (a link to
    // "sub") comes before "collection.ttc", and "sub" itself is then known
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces.front().path, fixtures->scan + "/again/deeper/mono.ttf");
}

TEST(FontScan, InstalledDejaVuStylesEqualFontToolsReading)
{
    std::vector<std::string> files;
    Library library;
    const std::vector<FontFace> faces = scan_font_dir(library.get(), test::dejavuDir());
    ASSERT_FALSE(faces.empty());
    for (const FontFace& face : faces)
        files.push_back(face.path);
    const auto fixtures = test::makeFontFixtures(files);
    std::map<std::string, unsigned> styles;
    for (const FontFace& face : faces) {
        const auto oracle = fixtures->styles.find({realPath(face.path), face.index});
        ASSERT_NE(oracle, fixtures->styles.end()) << face.path;
        EXPECT_EQ(face.style, oracle->second) << face.path;
        styles[face.path.substr(face.path.rfind('/') + 1)] = face.style;
    }
    // the families FreeType names (the typographic family where there is one) and a few words
    EXPECT_EQ(styles["DejaVuSans-BoldOblique.ttf"], 0x701u);
    EXPECT_EQ(styles["DejaVuSansCondensed-Oblique.ttf"], 0x41u);
    EXPECT_EQ(styles["DejaVuSans-ExtraLight.ttf"], 0x200u);
    for (const FontFace& face : faces) {
        if (face.path.find("DejaVuSansCondensed") != std::string::npos) {
            EXPECT_EQ(face.family, "dejavu sans") << face.path;
        }
    }
}

TEST(FontScan, EmptyMissingAndRepeatedFolders)
{
    const auto fixtures = test::makeFontFixtures();
    Library library;
    EXPECT_TRUE(scan_font_dir(library.get(), fixtures->empty).empty());
    EXPECT_TRUE(scan_font_dir(library.get(), fixtures->dir.path() + "/missing").empty());
    // a folder named twice, or below another named folder, is scanned once
    const auto once = scan_font_dirs(library.get(), {fixtures->others});
    EXPECT_EQ(once.size(), 3u);
    const auto twice =
        scan_font_dirs(library.get(), {fixtures->others, fixtures->others + "/", fixtures->dir.path()});
    byFile(twice);
    EXPECT_EQ(twice.size(), 3u + 6u);
}

TEST(FontScan, FontFileNames)
{
    struct Case {
        const char* path;
        bool font;
    };
    const Case cases[] = {
        {"a.ttf", true},     {"/x/A.TTF", true},   {"b.OtF", true},  {"c.ttc", true}, {"d.pfa", true},
        {"e.pfb", true},     {"f.pfm", true},      {"g.afm", true},  {"h.fnt", true}, {"i.gsf", true},
        {".ttf", false},     {"a.ttf.bak", false}, {"a.fon", false}, {"ttf", false},  {"a.woff", false},
        {"a.pcf.gz", false}, {"", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(is_font_file_name(cases[i].path), cases[i].font) << "case " << i << " " << cases[i].path;
}

TEST(FontScan, StyleWords)
{
    struct Case {
        bool italic;
        bool bold;
        std::optional<Os2Classes> os2;
        unsigned want;
    };
    const Case cases[] = {
        {false, false, Os2Classes{400, 5}, 0},     {true, false, Os2Classes{400, 5}, 0x1},
        {false, true, Os2Classes{700, 5}, 0x700},  {false, false, Os2Classes{450, 5}, 0},  // 4 is normal
        {false, false, Os2Classes{950, 4}, 0x940}, {false, false, Os2Classes{1000, 0}, 0}, // out of range
        {false, false, Os2Classes{99, 10}, 0},     {false, false, Os2Classes{100, 1}, 0x110},
        {true, true, Os2Classes{300, 9}, 0x391},   {false, true, Os2Classes{400, 5}, 0}, // OS/2 wins
        {false, true, std::nullopt, 0x700},        {true, true, std::nullopt, 0x701},
        {true, false, std::nullopt, 0x1},          {false, false, std::nullopt, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(font_style_word(cases[i].italic, cases[i].bold, cases[i].os2), cases[i].want)
            << "case " << i;
}

// Family without regard to case, then style, then path and face index: one order, whatever order
// the faces were scanned in; a first family named leads.
TEST(FontScan, SortByFamilyWithoutCaseThenStyleThenPath)
{
    const std::vector<FontFace> scanned = {
        {"b", 0x700, "1", 0}, {"A", 0, "2", 0},  {"b", 0, "5", 0},  {"a", 0x1, "4", 0},
        {"b", 0, "3", 0},     {"ab", 0, "6", 0}, {"ab", 0, "6", 1}, {"ab", 0, "0", 2},
    };
    struct Case {
        const char* first;
        const char* want; // paths and face indexes in order
    };
    const Case cases[] = {
        {"", "2040026061305010"},
        {"b", "3050102040026061"},
        {"ab", "0260612040305010"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<FontFace> faces = scanned;
        // every rotation and its reverse: the same order
        for (size_t turn = 0; turn < 2 * faces.size(); ++turn) {
            std::vector<FontFace> input = faces;
            std::rotate(input.begin(), input.begin() + long(turn % faces.size()), input.end());
            if (turn >= faces.size())
                std::reverse(input.begin(), input.end());
            sort_font_faces(input, cases[i].first);
            std::string order;
            for (const FontFace& face : input)
                order += face.path + std::to_string(face.index);
            EXPECT_EQ(order, cases[i].want) << "case " << i << ", turn " << turn;
        }
    }
}

} // namespace
} // namespace qorprt
